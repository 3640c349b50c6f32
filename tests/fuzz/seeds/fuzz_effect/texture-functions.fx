//--------------------------------------------------------------------------------------
// TextureFunctions.fx: textures made by functions when the effect loads (texture
// shaders), named by annotations in the way of the effect editors of the time: a noise
// texture, a cube of directions for normalisation, and a marble material that samples
// them. An older technique in assembly stays behind for cards without pixel shader 2.0.
//--------------------------------------------------------------------------------------
float4x4 WorldViewProj : WorldViewProjection;
float4 MarbleColor < string UIName = "Marble"; > = {0.9, 0.85, 0.8, 1};
float Scale < string UIWidget = "slider"; float UIMin = 1; float UIMax = 16; > = 4;

float4 GenerateNoise(float2 Pos : POSITION, float2 Size : PSIZE) : COLOR
{
    float n = 0;
    float amplitude = 0.5;
    for (int octave = 0; octave < 4; octave++) {
        n += noise(Pos * 8 * (1 << octave)) * amplitude;
        amplitude *= 0.5;
    }
    return float4(n * 0.5 + 0.5, n * 0.5 + 0.5, n * 0.5 + 0.5, 1);
}

float4 GenerateNormalizeCube(float3 Dir : POSITION) : COLOR
{
    return float4(normalize(Dir) * 0.5 + 0.5, 1);
}

texture NoiseTexture < string ResourceType = "2D"; string function = "GenerateNoise"; float2 Dimensions = {64, 64}; >;
texture NormalizeCube < string ResourceType = "3D"; string function = "GenerateNormalizeCube"; float3 Dimensions = {32, 32, 32}; >;

sampler2D NoiseSampler = sampler_state { Texture = <NoiseTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
samplerCUBE CubeSampler = sampler_state { Texture = <NormalizeCube>; MinFilter = Linear; MagFilter = Linear; };

struct VS_OUT { float4 Pos : POSITION; float2 UV : TEXCOORD0; float3 Dir : TEXCOORD1; };

VS_OUT MarbleVS(float4 Pos : POSITION, float2 UV : TEXCOORD0)
{
    VS_OUT Out;
    Out.Pos = mul(Pos, WorldViewProj);
    Out.UV = UV * Scale;
    Out.Dir = float3(Pos.xy, 1);
    return Out;
}

float4 MarblePS(VS_OUT In) : COLOR
{
    float turbulence = tex2D(NoiseSampler, In.UV).r;
    float veins = sin(In.UV.x * 3 + turbulence * 8) * 0.5 + 0.5;
    float3 normal = texCUBE(CubeSampler, In.Dir).rgb * 2 - 1;
    return MarbleColor * (0.5 + 0.5 * veins) * saturate(normal.z + 0.25);
}

technique Marble
{
    pass P0
    {
        VertexShader = compile vs_2_0 MarbleVS();
        PixelShader = compile ps_2_0 MarblePS();
        CullMode = None;
    }
}

technique MarbleAssembly
{
    pass P0
    {
        VertexShader = compile vs_1_1 MarbleVS();
        PixelShader = asm
        {
            ps_1_1
            tex t0
            mul r0, t0, c0
        };
    }
}

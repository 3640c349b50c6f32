//--------------------------------------------------------------------------------------
// PostEffects.fx: full-screen post effects as demos of the time wrote them: a bright
// pass, a separable blur whose taps come in arrays of offsets and weights, and a
// combine, with Direct3D 10 techniques beside the Direct3D 9 ones for newer players.
//--------------------------------------------------------------------------------------
#define NUM_TAPS 8
#define BLUR_PROFILE ps_2_b

float BrightThreshold < string UIWidget = "slider"; float UIMin = 0; float UIMax = 1; > = 0.5;
float BloomScale = 1.5;
float2 SampleOffsets[NUM_TAPS];
float SampleWeights[NUM_TAPS];
float4 ClearColor : DIFFUSE = {0, 0, 0, 1};

texture SceneTexture;
texture BlurTexture;

sampler SceneSampler : register(s0)
{
    Texture = <SceneTexture>;
    MinFilter = Point; MagFilter = Point;
    AddressU = Clamp; AddressV = Clamp;
};

sampler2D BlurSampler = sampler_state
{
    Texture = <BlurTexture>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

struct VS_QUAD { float4 Position : POSITION; float2 UV : TEXCOORD0; };

VS_QUAD QuadVS(float4 Position : POSITION, float2 UV : TEXCOORD0)
{
    VS_QUAD Out;
    Out.Position = Position;
    Out.UV = UV;
    return Out;
}

float4 BrightPassPS(float2 UV : TEXCOORD0) : COLOR
{
    float4 c = tex2D(SceneSampler, UV);
    float lum[4] = (float[4])float4(0.299, 0.587, 0.114, 0);  // an old compiler let this pass
    float luminance = c.r * lum[0] + c.g * lum[1] + c.b * lum[2];
    BrightThreshold = saturate(BrightThreshold);              // a write to a parameter
    return luminance > BrightThreshold ? c : ClearColor;
}

float4 BlurPS(float2 UV : TEXCOORD0) : COLOR
{
    float4 sum = 0;
    for (int i = 0; i < NUM_TAPS; i++)
        sum += tex2D(BlurSampler, UV + SampleOffsets[i]) * SampleWeights[i];
    return sum;
}

float4 CombinePS(float2 UV : TEXCOORD0) : COLOR
{
    float4 scene = tex2D(SceneSampler, UV);
    float4 bloom = tex2D(BlurSampler, UV);
    float3 rgb; float a;
    float4(rgb, a) = scene + bloom * BloomScale;
    return float4(saturate(rgb), 1);
}

Texture2D SceneTexture10;
SamplerState PointSampler { Filter = MIN_MAG_MIP_POINT; AddressU = Clamp; AddressV = Clamp; };
BlendState NoBlending { BlendEnable[0] = FALSE; };
float4 BrightPassPS10(float4 Position : SV_Position, float2 UV : TEXCOORD0) : SV_Target
{
    return SceneTexture10.Sample(PointSampler, UV);
}

technique BrightPass
{
    pass P0
    {
        VertexShader = compile vs_1_1 QuadVS();
        PixelShader = compile ps_2_0 BrightPassPS();
        ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
    }
}

technique Blur
{
    pass P0
    {
        VertexShader = compile vs_1_1 QuadVS();
        PixelShader = compile BLUR_PROFILE BlurPS();
        ZEnable = false; CullMode = None;
    }
}

technique Combine
{
    pass P0
    {
        VertexShader = compile vs_1_1 QuadVS();
        PixelShader = compile ps_2_0 CombinePS();
        ZEnable = false; CullMode = None;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = Zero;
    }
}

technique10 BrightPass10
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, BrightPassPS10()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

// The mixer's effect: the two inputs cross-faded by "mixAmount".
texture first : INPUT_TEXTURE1;
texture second : INPUT_TEXTURE2;
float mixAmount < float minVal = 0; float maxVal = 1; > = 0.5;

sampler firstSampler = sampler_state
{
    Texture = <first>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler secondSampler = sampler_state
{
    Texture = <second>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

void QuadVS(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 clip : POSITION,
            out float2 coord : TEXCOORD0)
{
    clip = float4(position, 1.0);
    coord = uv;
}

float4 MixPS(float2 uv : TEXCOORD0) : COLOR
{
    return float4(lerp(tex2D(firstSampler, uv).rgb, tex2D(secondSampler, uv).rgb, mixAmount), 1.0);
}

technique Mix
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 MixPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}

// A cross-shaped blur of a picture in two passes: the horizontal blur at half strength, then
// the vertical one added on top. The kernel comes from an include.
#include "BlurKernel.fxh"

float4x4 worldViewProj : WorldViewProjection;
texture source;
float2 texel = {0.015625, 0.015625};
float strength < float minVal = 0; float maxVal = 2; > = 1.0;

sampler sourceSampler = sampler_state
{
    Texture = <source>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

void QuadVS(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 clip : POSITION, out float2 coord : TEXCOORD0)
{
    clip = mul(float4(position, 1.0), worldViewProj);
    coord = uv;
}

float4 HorizontalPS(float2 uv : TEXCOORD0) : COLOR
{
    return 0.5 * strength * Blur(sourceSampler, uv, float2(texel.x, 0));
}

float4 VerticalPS(float2 uv : TEXCOORD0) : COLOR
{
    return 0.5 * strength * Blur(sourceSampler, uv, float2(0, texel.y));
}

technique Cross
{
    pass Horizontal
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 HorizontalPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
    pass Vertical
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 VerticalPS();
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
    }
}

// A post-processing effect with two techniques: "Invert" shows the negative of its input,
// "Tint" multiplies it by a colour and adds a second picture scaled by "overlayAmount".
texture inputTexture : INPUT_TEXTURE;
texture overlayTexture;
float4 tint = {1.0, 0.5, 0.25, 1.0};
float overlayAmount < float minVal = 0; float maxVal = 1; > = 0.0;

sampler inputSampler = sampler_state
{
    Texture = <inputTexture>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler overlaySampler = sampler_state
{
    Texture = <overlayTexture>;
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

float4 InvertPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(inputSampler, uv);
    return float4(1.0 - c.rgb, 1.0);
}

float4 TintPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(inputSampler, uv) * tint + overlayAmount * tex2D(overlaySampler, uv);
    return float4(c.rgb, 1.0);
}

technique Invert
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 InvertPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}

technique Tint
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 TintPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}

// The ps 2.0 convolution blur: technique 0 blurs along x, technique 1 along y, each with
// nine taps (the centre and four on each side, "spread" texels further apart per step),
// and technique 2 shows the last blurred picture. The engine binds the picture and the size
// of its texels; the blending of the last technique is the engine's.
texture inputTexture : INPUT_TEXTURE;
float texelX : INPUT_TEXTURE_TEXEL_OFFSET_X = 0.0078125;
float texelY : INPUT_TEXTURE_TEXEL_OFFSET_Y = 0.0078125;

float centreWeight < float minVal = 0; float maxVal = 2; > = 0.2270;
float weight1 < float minVal = 0; float maxVal = 2; > = 0.1945;
float weight2 < float minVal = 0; float maxVal = 2; > = 0.1216;
float weight3 < float minVal = 0; float maxVal = 2; > = 0.0540;
float weight4 < float minVal = 0; float maxVal = 2; > = 0.0162;
float spread < float minVal = 0; float maxVal = 8; > = 1.0;

sampler inputSampler = sampler_state
{
    Texture = <inputTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
};

void QuadVS(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 clip : POSITION,
            out float2 coord : TEXCOORD0)
{
    clip = float4(position, 1.0);
    coord = uv;
}

// Texel centres: the quad's corners sit on texel corners.
float4 Taps(float2 uv, float2 step)
{
    float2 centre = uv + 0.5 * float2(texelX, texelY);
    float4 sum = tex2D(inputSampler, centre) * centreWeight;
    sum += (tex2D(inputSampler, centre - step) + tex2D(inputSampler, centre + step)) * weight1;
    sum += (tex2D(inputSampler, centre - 2 * step) + tex2D(inputSampler, centre + 2 * step)) * weight2;
    sum += (tex2D(inputSampler, centre - 3 * step) + tex2D(inputSampler, centre + 3 * step)) * weight3;
    sum += (tex2D(inputSampler, centre - 4 * step) + tex2D(inputSampler, centre + 4 * step)) * weight4;
    return sum;
}

float4 HorizontalPS(float2 uv : TEXCOORD0) : COLOR
{
    return Taps(uv, float2(spread * texelX, 0));
}

float4 VerticalPS(float2 uv : TEXCOORD0) : COLOR
{
    return Taps(uv, float2(0, spread * texelY));
}

float4 ShowPS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(inputSampler, uv + 0.5 * float2(texelX, texelY));
}

technique Horizontal
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 HorizontalPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}

technique Vertical
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 VerticalPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}

technique Composite
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 ShowPS();
        ZEnable = false;
        CullMode = None;
    }
}

// An effect that does not compile: the pixel function returns nothing of its type.
texture inputTexture : INPUT_TEXTURE;

float4 BrokenPS(float2 uv : TEXCOORD0) : COLOR
{
    return undefinedValue;
}

technique Broken
{
    pass P0
    {
        PixelShader = compile ps_2_0 BrokenPS();
    }
}

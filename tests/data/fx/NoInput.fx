// An effect with no INPUT_TEXTURE: it cannot work on a render texture.
float4 FlatPS(float2 uv : TEXCOORD0) : COLOR
{
    return float4(uv, 0.0, 1.0);
}

technique Flat
{
    pass P0
    {
        PixelShader = compile ps_2_0 FlatPS();
        ZEnable = false;
        CullMode = None;
    }
}

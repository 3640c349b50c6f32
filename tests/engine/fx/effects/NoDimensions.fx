// A texture function without the dimensions of its texture.
texture scratch < string function = "Fill"; string ResourceType = "2D"; >;

float4 Fill(float2 position : POSITION) : COLOR
{
    return float4(position, 0, 1);
}

float4 PlainPS() : COLOR
{
    return 1;
}

technique Plain
{
    pass P0
    {
        PixelShader = compile ps_2_0 PlainPS();
    }
}

// A texture made by a texture function (tx_1_0) and one whose function does not compile.
texture stripes < string function = "MakeStripes"; string ResourceType = "2D"; float2 Dimensions = {16, 8}; >;
texture broken < string function = "NoSuchFunction"; string ResourceType = "2D"; float2 Dimensions = {4, 4}; >;

float4 MakeStripes(float2 position : POSITION, float2 size : PSIZE) : COLOR
{
    return frac(position.x * 4) < 0.5 ? float4(1, 1, 1, 1) : float4(0, 0, 0, 1);
}

sampler stripesSampler = sampler_state { Texture = <stripes>; };

float4 ShowPS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(stripesSampler, uv);
}

technique Show
{
    pass P0
    {
        PixelShader = compile ps_2_0 ShowPS();
    }
}

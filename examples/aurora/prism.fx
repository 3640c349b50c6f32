// prism.fx: the picture split into its colours like light through a prism. Red is read a
// little further out from the centre and blue a little further in, the split breathing
// with the time, and a faint halo of the picture spread wide; the light is added onto
// what is on the screen.
texture picture : INPUT_TEXTURE;
float time : TIME;
float split < float minVal = 0; float maxVal = 0.1; > = 0.035;
float halo < float minVal = 0; float maxVal = 1; > = 0.25;
float strength < float minVal = 0; float maxVal = 2; > = 0.6;

sampler pictureSampler = sampler_state
{
    Texture = <picture>;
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

// The picture's light: colour times coverage.
float3 Light(float2 uv)
{
    float4 c = tex2D(pictureSampler, uv);
    return c.rgb * c.a;
}

float4 PrismPS(float2 uv : TEXCOORD0) : COLOR
{
    float2 away = uv - 0.5;
    float amount = split * (1.0 + 0.6 * sin(time * 3.14159));
    float3 light;
    light.r = Light(0.5 + away * (1.0 - amount)).r;
    light.g = Light(uv).g;
    light.b = Light(0.5 + away * (1.0 + amount)).b;
    float3 wide = Light(0.5 + away * 0.92) + Light(0.5 + away * 0.84) + Light(0.5 + away * 0.76);
    return float4((light + halo * wide / 3.0) * strength, 1.0);
}

technique Prism
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 PrismPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
    }
}

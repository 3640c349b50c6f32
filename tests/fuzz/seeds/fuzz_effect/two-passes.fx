
float4x4 WVP : WorldViewProjection;
float4 tint < string UIName = "Tint"; > = float4(1, 1, 0, 1);
texture picture;
sampler2D pictureSampler = sampler_state { Texture = <picture>; MinFilter = Point; MagFilter = Point; };
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VOut vs(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    return o;
}
float4 ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(pictureSampler, uv) * tint; }
float4 psVeil(float2 uv : TEXCOORD0, uniform float alpha) : COLOR { return float4(0, 0, 1, alpha); }
technique Main
{
    pass Draw
    {
        VertexShader = compile vs_2_0 vs();
        PixelShader = compile ps_2_0 ps();
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
    }
    pass Veil
    {
        VertexShader = compile vs_2_0 vs();
        PixelShader = compile ps_2_0 psVeil(0.5);
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

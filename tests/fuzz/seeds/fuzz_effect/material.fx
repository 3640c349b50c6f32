// A material in the style of the time.
shared float4x4 WVP : WorldViewProjection;
float shininess < string UIWidget = "slider"; float UIMin = 1; float UIMax = 128; > = 32.0;
float3 lightPos[2] : POSITION = {{0, 10, 0}, {5, 5, 5}};
static const float ambient = 0.2;
texture colorTexture : DIFFUSE < string UIName = "Diffuse Texture"; string ResourceName = "default_color.dds"; >;
sampler2D colorTextureSampler = sampler_state
{
    Texture = <colorTexture>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Wrap;
};
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VOut vsMain(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    return o;
}
float4 psMain(float2 uv : TEXCOORD0, uniform float boost) : COLOR
{
    return tex2D(colorTextureSampler, uv) * (ambient + boost) * shininess / lightPos[1].x;
}
VertexShader sharedVS = compile vs_2_0 vsMain();
technique Diffuse < string Description = "plain"; >
{
    pass P0
    {
        VertexShader = (sharedVS);
        PixelShader = compile ps_2_0 psMain(1.5);
        ZEnable = true;
        AlphaBlendEnable = false;
        ColorOp[0] = Modulate;
        Texture[0] = <colorTexture>;
    }
}
Technique Alpha { pass { VertexShader = compile vs_1_1 vsMain(); PixelShader = NULL; } }

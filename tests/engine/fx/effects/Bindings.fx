// Every semantic the engine binds (in the letter cases authors used), more light positions
// than a scene has lights, a directional light the engine does not bind, and a parameter of
// every kind the editor is offered. The first technique is in assembly and cannot work
// here; the material must choose the second.

float4x4 worldViewProj : worldviewprojection;
float4x4 world : World;
float4x4 worldI : WorldI;
float4x4 worldIT : WORLDINVERSETRANSPOSE;
float4x4 view : View;
float4x4 viewI : ViewInverse;
float4x4 viewIT : ViewIT;
float4x4 proj : Projection;
float4x4 projI : ProjectionI;
float4x4 projIT : ProjectionIT;
float4x4 worldView : WorldView;
float4x4 worldViewI : WorldViewI;
float4x4 worldViewIT : WorldViewIT;
float4x4 wvpI : WorldViewProjI;
float4x4 wvpIT : WorldViewProjIT;

float4 light0 : Position;
float4 light1 : POSITION;
float4 light2 : position;
float4 color0 : LightColor;
float4 color1 : LIGHTCOLOR;
float4 color2 : lightcolor;
float3 sun : Direction = {0, -1, 0};
float4 eye : World_Camera_Position;
float seconds : TIME;

bool flag = true;
int count = 3;
float plain = 0.5;
float ranged < float minVal = -1; float maxVal = 2.5; > = 1.0;
float2 offset = {0.25, 0.5};
float3 tint3 = {1.0, 0.5, 0.25};
float4 tint = {0.2, 0.4, 0.6, 1.0};
texture picture;
string label = "not offered";
float4x4 custom;
float weights[3] = {1, 2, 3};

sampler pictureSampler = sampler_state
{
    Texture = <picture>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOutput FlatVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    VertexOutput output;
    output.position = mul(float4(position, 1.0), worldViewProj);
    output.uv = uv;
    return output;
}

float4 FlatPS(VertexOutput input) : COLOR
{
    float3 color = tint.rgb * ranged + tint3 * offset.x * (flag ? 1.0 : 0.0);
    return float4(color * (count / 3.0) * (plain * 2.0), tint.a) * tex2D(pictureSampler, input.uv);
}

technique Broken
{
    pass P0
    {
        VertexShader = asm { vs_1_1 dcl_position v0 mov oPos, v0 };
    }
}

technique Flat
{
    pass P0
    {
        VertexShader = compile vs_2_0 FlatVS();
        PixelShader = compile ps_2_0 FlatPS();
        ZEnable = false;
        CullMode = None;
    }
}

// States of every group a pass may set, for the engine's state cache to take.
technique States
{
    pass P0
    {
        VertexShader = compile vs_2_0 FlatVS();
        PixelShader = compile ps_2_0 FlatPS();
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        CullMode = None;
        ZEnable = false;
        ColorOp[1] = Add;
        MinFilter[2] = Point;
        AddressU[3] = Mirror;
        Lighting = false;
    }
}

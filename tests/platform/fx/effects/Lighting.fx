//--------------------------------------------------------------------------------------
// Lighting.fx: per-vertex lighting in the manner of the effect samples of the time: a
// vertex shader compiled once for every number of lights (an array of shaders the
// application indexes with g_nNumLights), uniform arguments in compile statements, a
// fixed-function fallback whose pass sets transforms, a light and a material, and a
// technique for shader model 1 cards.
//--------------------------------------------------------------------------------------
#include "Lights.fxh"
#include "Lights.fxh"

#ifndef VS_PROFILE
#define VS_PROFILE vs_2_0
#endif

float4 g_MaterialAmbientColor = {0.25, 0.25, 0.25, 1};
float4 g_MaterialDiffuseColor = {1, 1, 1, 1};
int g_nNumLights = 1;
float g_fTime : TIME;
float4x4 g_mWorld : WORLD;
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
texture g_MeshTexture < string UIName = "Diffuse Texture"; string ResourceName = "default_color.dds"; >;

sampler MeshTextureSampler = sampler_state
{
    Texture = <g_MeshTexture>;
    MipFilter = LINEAR;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float4 Diffuse : COLOR0;
    float2 TextureUV : TEXCOORD0;
};

VS_OUTPUT RenderSceneVS(float4 vPos : POSITION, float3 vNormal : NORMAL, float2 vTexCoord0 : TEXCOORD0,
                        uniform int nNumLights, uniform bool bTexture, uniform bool bAnimate)
{
    VS_OUTPUT Output;
    float3 vNormalWorldSpace;
    float4 vAnimatedPos = vPos;
    if (bAnimate)
        vAnimatedPos += float4(vNormal, 0) * (sin(g_fTime + 5.5) + 0.5) * 5;
    Output.Position = mul(vAnimatedPos, g_mWorldViewProjection);
    vNormalWorldSpace = normalize(mul(vNormal, (float3x3)g_mWorld));
    float3 vTotalLightDiffuse = float3(0, 0, 0);
    for (int i = 0; i < nNumLights; i++)
        vTotalLightDiffuse += LightDiffuse(i) * max(0, dot(vNormalWorldSpace, LightDir(i)));
    Output.Diffuse.rgb = g_MaterialDiffuseColor * vTotalLightDiffuse + g_MaterialAmbientColor;
    Output.Diffuse.a = 1.0f;
    if (bTexture)
        Output.TextureUV = vTexCoord0;
    else
        Output.TextureUV = 0;
    return Output;
}

struct PS_OUTPUT
{
    float4 RGBColor : COLOR0;
};

PS_OUTPUT RenderScenePS(VS_OUTPUT In, uniform bool bTexture)
{
    PS_OUTPUT Output;
    if (bTexture)
        Output.RGBColor = tex2D(MeshTextureSampler, In.TextureUV) * In.Diffuse;
    else
        Output.RGBColor = In.Diffuse;
    return Output;
}

VertexShader vsArray[MAX_LIGHTS] = { compile VS_PROFILE RenderSceneVS(1, true, false),
                                     compile VS_PROFILE RenderSceneVS(2, true, false),
                                     compile VS_PROFILE RenderSceneVS(3, true, false) };

technique RenderSceneWithTexture
{
    pass P0
    {
        VertexShader = (vsArray[g_nNumLights]);
        PixelShader = compile ps_2_0 RenderScenePS(true);
        CullMode = None;
    }
}

technique RenderSceneAnimated
{
    pass P0
    {
        VertexShader = compile VS_PROFILE RenderSceneVS(g_nNumLights, false, true);
        PixelShader = compile ps_2_0 RenderScenePS(false);
        CullMode = None;
    }
}

technique RenderSceneShaderModel1
{
    pass P0
    {
        VertexShader = compile vs_1_1 RenderSceneVS(1, true, false);
        PixelShader = compile ps_1_1 RenderScenePS(true);
        CullMode = None;
    }
}

technique FixedFunction
{
    pass P0
    {
        WorldTransform[0] = <g_mWorld>;
        LightEnable[0] = true;
        LightType[0] = Directional;
        LightDiffuse[0] = <g_LightDiffuse0>;
        LightDirection[0] = <g_LightDir0>;
        MaterialDiffuse = <g_MaterialDiffuseColor>;
        MaterialAmbient = <g_MaterialAmbientColor>;
        Lighting = true;
        Ambient = 0xFFFFFFFF;
        Texture[0] = <g_MeshTexture>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        VertexShader = NULL;
        PixelShader = NULL;
        CullMode = None;
    }
}

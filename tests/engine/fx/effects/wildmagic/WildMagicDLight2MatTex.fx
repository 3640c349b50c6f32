// Wild Magic's two directional lights with material and texture, per vertex, given the
// technique a D3DX engine needs: the uniform arguments of its functions come from this
// effect's parameters, its sampler's texture from a texture parameter.
#include "DLight2MatTex.fx"

float4x4 PVWMatrix;
float3 CameraModelPosition = {0.0, 0.0, -3.0};
float3 MaterialEmissive = {0.05, 0.05, 0.05};
float3 MaterialAmbient = {0.2, 0.2, 0.25};
float4 MaterialDiffuse = {0.9, 0.8, 0.7, 1.0};
float4 MaterialSpecular = {1.0, 1.0, 1.0, 16.0};
float3 Light0ModelDirection = {0.577, -0.577, 0.577};
float3 Light0Ambient = {0.3, 0.3, 0.3};
float3 Light0Diffuse = {1.0, 1.0, 1.0};
float3 Light0Specular = {1.0, 1.0, 1.0};
float4 Light0Attenuation = {1.0, 0.0, 0.0, 1.0};
float3 Light1ModelDirection = {-0.707, 0.0, 0.707};
float3 Light1Ambient = {0.0, 0.0, 0.0};
float3 Light1Diffuse = {0.2, 0.3, 0.8};
float3 Light1Specular = {0.0, 0.0, 0.0};
float4 Light1Attenuation = {1.0, 0.0, 0.0, 1.0};
texture baseTexture;

technique DLight2MatTex
{
    pass P0
    {
        VertexShader = compile vs_2_0 v_DLight2MatTex(PVWMatrix, CameraModelPosition, MaterialEmissive,
            MaterialAmbient, MaterialDiffuse, MaterialSpecular, Light0ModelDirection, Light0Ambient,
            Light0Diffuse, Light0Specular, Light0Attenuation, Light1ModelDirection, Light1Ambient,
            Light1Diffuse, Light1Specular, Light1Attenuation);
        PixelShader = compile ps_2_0 p_DLight2MatTex();
        Texture[0] = <baseTexture>;
        CullMode = None;
    }
}

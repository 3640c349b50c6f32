// Wild Magic's point light per pixel, given the technique a D3DX engine needs: the uniform
// arguments of its functions come from this effect's parameters.
// (The Wild Magic functions read normals as TEXCOORD1, which the engine's streams fill with
// texture coordinates: the light falls on the sphere by its coordinates, not its shape.)
#include "LightPointPerPixel.fx"

float4x4 PVWMatrix;
float4x4 WMatrix;
float3 CameraModelPosition = {0.0, 0.0, -3.0};
float3 MaterialEmissive = {0.0, 0.0, 0.0};
float3 MaterialAmbient = {0.2, 0.2, 0.2};
float4 MaterialDiffuse = {0.6, 0.45, 0.3, 1.0};
float4 MaterialSpecular = {1.0, 1.0, 1.0, 24.0};
float3 LightModelPosition = {0.5, 1.5, -0.5};
float3 LightAmbient = {0.2, 0.2, 0.2};
float3 LightDiffuse = {1.0, 1.0, 1.0};
float3 LightSpecular = {0.3, 0.3, 0.3};
float4 LightAttenuation = {1.0, 0.0, 0.0, 1.0};

technique LightPointPerPixel
{
    pass P0
    {
        VertexShader = compile vs_2_0 v_LightPointPerPixel(PVWMatrix);
        PixelShader = compile ps_2_0 p_LightPointPerPixel(WMatrix, CameraModelPosition, MaterialEmissive,
            MaterialAmbient, MaterialDiffuse, MaterialSpecular, LightModelPosition, LightAmbient, LightDiffuse,
            LightSpecular, LightAttenuation);
        CullMode = None;
    }
}

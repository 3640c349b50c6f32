//--------------------------------------------------------------------------------------
// Lights.fxh: light parameters shared by the lighting effects. Saved with Windows line
// ends, guarded against a second include.
//--------------------------------------------------------------------------------------
#ifndef LIGHTS_FXH
#define LIGHTS_FXH

#define MAX_LIGHTS 3
#define LIGHT_PARAMETERS(i) \
    float3 g_LightDir##i : DIRECTION < string UIName = #i; > = {0, 0, -1}; \
    float4 g_LightDiffuse##i : LIGHTCOLOR = {1, 1, 1, 1};

LIGHT_PARAMETERS(0)
LIGHT_PARAMETERS(1)
LIGHT_PARAMETERS(2)

float4 LightDiffuse(int i)
{
    return i == 0 ? g_LightDiffuse0 : (i == 1 ? g_LightDiffuse1 : g_LightDiffuse2);
}
float3 LightDir(int i)
{
    return i == 0 ? g_LightDir0 : (i == 1 ? g_LightDir1 : g_LightDir2);
}
#endif

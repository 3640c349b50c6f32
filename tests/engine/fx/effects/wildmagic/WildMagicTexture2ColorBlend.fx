// Wild Magic's blend of two textures, given the technique a D3DX engine needs: the
// uniform argument of its vertex function comes from this effect's parameter, its
// samplers' textures from texture parameters.
#include "Texture2ColorBlend.fx"

float4x4 PVWMatrix;
texture first;
texture second;

technique Texture2ColorBlend
{
    pass P0
    {
        VertexShader = compile vs_2_0 v_Texture2ColorBlend(PVWMatrix);
        PixelShader = compile ps_2_0 p_Texture2ColorBlend();
        Texture[0] = <first>;
        Texture[1] = <second>;
        CullMode = None;
    }
}

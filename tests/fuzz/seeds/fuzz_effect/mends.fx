#define DECLARE(t, n) t n;
#define PROFILE ps_2_a
#if defined(FUZZ) && FUZZ > 0
DECLARE(float4, tint)
#endif
#include "common.fxh"
float gain = 1;
void light(float3 n, out float3 c) { c = n; }
float4 ps(float4 v : TEXCOORD0, uniform int count) : COLOR
{
    gain *= 2;
    float4 a; float b;
    float4(a.xyz, b) = v;
    float w[4] = (float[4])v;
    float4x4 m = { v.xyz, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    light(v.xyz, a);
    return mul(a, m) * w[count] * noise(v.xy) * TWICE(gain);
}
PixelShader shaders[2] = { compile PROFILE ps(1.5), compile ps_2_b ps(2) };
technique10 Modern { pass P { SetPixelShader(CompileShader(ps_4_0, ps())); } }
technique T { pass P { PixelShader = (shaders[gain]); } }
technique U { pass P { PixelShader = asm { ps_1_1 mov r0, v0 }; } }

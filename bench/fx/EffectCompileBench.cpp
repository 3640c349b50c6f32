// What loading an effect costs before its first draw: reading the file, compiling one shader
// function in this process, and the same in the child process the player uses (a fork and
// the compiler's start-up in the child each time).
#include "platform/fx/EffectSource.h"
#include "platform/fx/HlslCompiler.h"
#include "platform/fx/IsolatedHlslCompiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kEffect = R"(
float4x4 WVP : WorldViewProjection;
float4x4 World : World;
float3 lightPos[2] : POSITION = {{0, 10, 0}, {5, 5, 5}};
float4 lightColour[2];
float shininess < string UIWidget = "slider"; float UIMin = 1; float UIMax = 128; > = 32.0;
texture colorTexture;
sampler2D colorSampler = sampler_state { Texture = <colorTexture>; MinFilter = Linear; MagFilter = Linear; };
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float3 n : TEXCOORD1; float3 p : TEXCOORD2; };
VOut vs(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    o.n = mul(n, (float3x3)World);
    o.p = mul(p, World).xyz;
    return o;
}
float4 ps(VOut i) : COLOR
{
    float3 n = normalize(i.n);
    float3 light = 0;
    for (int k = 0; k < 2; ++k) {
        float3 l = normalize(lightPos[k] - i.p);
        light += saturate(dot(n, l)) * lightColour[k].rgb + pow(saturate(dot(reflect(-l, n), float3(0, 0, 1))), shininess);
    }
    return tex2D(colorSampler, i.uv) * float4(light, 1);
}
technique Lit { pass P { VertexShader = compile vs_2_0 vs(); PixelShader = compile ps_2_0 ps(); } }
)";

std::string Hlsl()
{
    pallomir::fx::EffectSource effect;
    std::string error;
    pallomir::fx::ParseEffectSource(kEffect, effect, error);
    return effect.hlsl;
}

void BM_ReadEffectFile(benchmark::State& state)
{
    for (auto _ : state) {
        pallomir::fx::EffectSource effect;
        std::string error;
        benchmark::DoNotOptimize(pallomir::fx::ParseEffectSource(kEffect, effect, error));
    }
}
BENCHMARK(BM_ReadEffectFile);

void BM_CompilePixelFunction(benchmark::State& state)
{
    const std::string hlsl = Hlsl();
    const pallomir::fx::HlslCompileResult first = pallomir::fx::CompileHlsl(hlsl, "ps", "ps_2_0");
    if (!first.ok) state.SkipWithError(first.errors.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(pallomir::fx::CompileHlsl(hlsl, "ps", "ps_2_0").ok);
}
BENCHMARK(BM_CompilePixelFunction)->Unit(benchmark::kMillisecond);

void BM_CompilePixelFunctionInChildProcess(benchmark::State& state)
{
    const std::string hlsl = Hlsl();
    for (auto _ : state)
        benchmark::DoNotOptimize(pallomir::fx::CompileHlslIsolated(hlsl, "ps", "ps_2_0").ok);
}
BENCHMARK(BM_CompilePixelFunctionInChildProcess)->Unit(benchmark::kMillisecond);

} // namespace

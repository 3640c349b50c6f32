// What loading an effect costs before its first draw: reading the file (preprocessor and
// structure), compiling one shader function in this process, and loading a whole effect
// (every pass compiled) cold through the compiler worker, from the compile cache in memory,
// and from the compile cache on disk (a player started again).
#include "platform/fx/CompileCache.h"
#include "platform/fx/CompiledEffect.h"
#include "platform/fx/EffectPreprocessor.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/HlslCompiler.h"
#include "platform/fx/IsolatedHlslCompiler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Times the stages of loading one small effect, from reading its text to compiling its passes with
// different caches in play. The whole-effect benchmarks go through LoadEffect, which compiles
// kEffect afresh and lets the effect go, so only the compile cache can carry work from one call to
// the next. That cache is a single object shared by the process; BenchCache sets it up for one
// benchmark and puts it back at the end. Its two techniques share the vertex function and differ
// in the light count given to the pixel function.
const char* const kEffect = R"(
#define PROFILE ps_2_0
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
float4 ps(VOut i, uniform int lights) : COLOR
{
    float3 n = normalize(i.n);
    float3 light = 0;
    for (int k = 0; k < lights; ++k) {
        float3 l = normalize(lightPos[k] - i.p);
        light += saturate(dot(n, l)) * lightColour[k].rgb + pow(saturate(dot(reflect(-l, n), float3(0, 0, 1))), shininess);
    }
    return tex2D(colorSampler, i.uv) * float4(light, 1);
}
technique OneLight { pass P { VertexShader = compile vs_2_0 vs(); PixelShader = compile PROFILE ps(1); } }
technique TwoLights { pass P { VertexShader = compile vs_2_0 vs(); PixelShader = compile PROFILE ps(2); } }
)";

// Parses the effect text directly, without PreprocessEffect, and keeps just the shader code for
// compiling a single function.
std::string Hlsl()
{
    pallomir::fx::EffectSource effect;
    std::string error;
    pallomir::fx::ParseEffectSource(kEffect, effect, error);
    return effect.hlsl;
}

// Counts a load as failed when Compile returns false or when the effect carries errors. Either way
// the benchmark is marked as skipped, and a false result tells the caller to leave its loop.
bool LoadEffect(benchmark::State& state)
{
    pallomir::fx::CompiledEffect effect;
    std::string error;
    if (!pallomir::fx::CompiledEffect::Compile(kEffect, {}, effect, error) || !effect.Errors().empty()) {
        state.SkipWithError((error + effect.ErrorText()).c_str());
        return false;
    }
    return true;
}

// A cache of the benchmark's own, in a temporary folder.
class BenchCache {
public:
    // The process id in the folder name keeps two runs at the same time out of each other's files.
    explicit BenchCache(bool disk)
        : m_directory(std::filesystem::temp_directory_path() /
                      ("pallomir-bench-fx-" + std::to_string(getpid())))
    {
        pallomir::fx::StartCompilerWorker();
        cache().SetDirectory(disk ? m_directory.string() : std::string());
        // Drops what an earlier benchmark left in the shared cache, so each starts with empty
        // memory.
        cache().ClearMemory();
    }
    ~BenchCache()
    {
        // The cache lets go of the folder before it is deleted. Memory caching is turned on again
        // because the cold benchmark switches it off, and remove_all reports through the error
        // code, so the destructor does not throw.
        cache().SetDirectory("");
        cache().SetMemoryEnabled(true);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
    static pallomir::fx::CompileCache& cache() { return pallomir::fx::CompileCache::Instance(); }

private:
    std::filesystem::path m_directory;
};

void BM_ReadEffectFile(benchmark::State& state)
{
    for (auto _ : state) {
        // New objects in each iteration, so no result of the previous pass is reused.
        pallomir::fx::PreprocessedEffect preprocessed;
        pallomir::fx::EffectSource effect;
        std::string error;
        pallomir::fx::PreprocessEffect(kEffect, "bench.fx", {}, {}, preprocessed, error);
        benchmark::DoNotOptimize(pallomir::fx::ParseEffectSource(preprocessed.text, effect, error));
    }
}
BENCHMARK(BM_ReadEffectFile);

void BM_CompilePixelFunction(benchmark::State& state)
{
    // ps takes its light count as a uniform argument, so it needs an entry point that fixes it.
    // This one passes 1, as the OneLight technique does.
    const std::string hlsl = Hlsl() + "\nfloat4 one(VOut i) : COLOR { return ps(i, 1); }\n";
    const pallomir::fx::HlslCompileResult first = pallomir::fx::CompileHlsl(hlsl, "one", "ps_2_0");
    // No return is needed: the loop over a skipped state runs no iterations.
    if (!first.ok) state.SkipWithError(first.errors.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(pallomir::fx::CompileHlsl(hlsl, "one", "ps_2_0").ok);
}
BENCHMARK(BM_CompilePixelFunction)->Unit(benchmark::kMillisecond);

// Four programs through the compiler worker, nothing kept.
void BM_LoadEffectCold(benchmark::State& state)
{
    BenchCache cache(false);
    // Comes after the BenchCache constructor, whose destructor restores the setting.
    BenchCache::cache().SetMemoryEnabled(false);
    for (auto _ : state)
        if (!LoadEffect(state)) break;
}
BENCHMARK(BM_LoadEffectCold)->Unit(benchmark::kMillisecond);

void BM_LoadEffectCachedInMemory(benchmark::State& state)
{
    BenchCache cache(false);
    // An untimed load fills the memory cache, so the loop finds the programs there from its first
    // iteration.
    LoadEffect(state);
    for (auto _ : state)
        if (!LoadEffect(state)) break;
}
BENCHMARK(BM_LoadEffectCachedInMemory)->Unit(benchmark::kMicrosecond);

// As a player started again finds it: the programs on disk, nothing in memory.
void BM_LoadEffectCachedOnDisk(benchmark::State& state)
{
    BenchCache cache(true);
    // Fills the folder before timing starts; the loop then empties only the memory, with the clock
    // paused, so each timed load has to go back to the disk.
    LoadEffect(state);
    for (auto _ : state) {
        state.PauseTiming();
        BenchCache::cache().ClearMemory();
        state.ResumeTiming();
        if (!LoadEffect(state)) break;
    }
}
BENCHMARK(BM_LoadEffectCachedOnDisk)->Unit(benchmark::kMicrosecond);

} // namespace

// What the built-in shaders cost at start-up, and what warming them up saves the first frame.
// - BM_RegisterBuiltIns: the whole registration as the engine start-up runs it (compiling
//   the 34 pairs, drawing each once, the normalisation cube map, the fixed registers).
// - BM_CompilePairs and BM_NormalizationCubeMap: its two big parts on their own.
// - BM_FirstFrame/warm and /cold: one frame that draws a sphere with each of the pairs once,
//   right after registering with and without the warm-up draws.
// Mesa keeps compiled programs in an on-disk cache between runs; run with
// MESA_SHADER_CACHE_DISABLE=true for the figures of a first start on a machine.
#include "engine/core/Core.h"
#include "engine/material/BuiltInShaderTable.h"
#include "engine/material/ShaderManager.h"
#include "engine/material/ShaderWarmUp.h"
#include "engine/resources/CubeTexture.h"
#include "engine/resources/TextureManager.h"

#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <epoxy/gl.h>
#include <memory>
#include <vector>

namespace gfx = pallomir::gfx;

namespace {

bool Start()
{
    static bool started = false;
    if (!started) {
        started = pallomir::bench::StartOffscreenCore(320, 200, quarn::TQFMT_X8R8G8B8);
        quarn::Core::Instance().TQSetDefaultStates();
    }
    return started;
}

// A fresh manager and texture manager, as at start-up.
void Reset()
{
    quarn::ShaderManager::Release();
    quarn::TextureManager::Release();
    quarn::TextureManager::Instance();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_RegisterBuiltIns(benchmark::State& state)
{
    if (!Start()) return state.SkipWithError("no device");
    for (auto _ : state) {
        state.PauseTiming();
        Reset();
        state.ResumeTiming();
        quarn::ShaderManager::Instance().RegisterBuiltIns();
        glFinish();
    }
    quarn::ShaderManager::Release();
}
BENCHMARK(BM_RegisterBuiltIns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompilePairs(benchmark::State& state)
{
    if (!Start()) return state.SkipWithError("no device");
    quarn::Core& core = quarn::Core::Instance();
    for (auto _ : state) {
        std::vector<std::unique_ptr<gfx::Shader>> programs;
        for (const quarn::BuiltInShaderInfo& info : quarn::BuiltInShaders()) {
            programs.push_back(core.TQCreateVertexShader(info.vertexSource()));
            if (info.pixelSource) programs.push_back(core.TQCreatePixelShader(info.pixelSource()));
        }
        glFinish();
    }
}
BENCHMARK(BM_CompilePairs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NormalizationCubeMap(benchmark::State& state)
{
    if (!Start()) return state.SkipWithError("no device");
    for (auto _ : state) {
        quarn::CubeTexture cube(quarn::ShaderManager::kNormalizationCubeMapName);
        cube.MakeNormalizationCubeMap();
        glFinish();
    }
}
BENCHMARK(BM_NormalizationCubeMap)->Unit(benchmark::kMillisecond)->Iterations(3);

// Draws every pair once with a small triangle fan in the middle of the picture, in the
// pair's layout, as the first frame of a scene that uses them all would.
void DrawEveryPair()
{
    quarn::ShaderManager& manager = quarn::ShaderManager::Instance();
    quarn::TextureManager& textures = quarn::TextureManager::Instance();
    quarn::ITexture* cube = textures.FindRessource(quarn::ShaderManager::kNormalizationCubeMapName);
    // The warm-up draws are the frame's draws; their triangles have no area either way,
    // so the frame costs what compiling and running each program costs.
    quarn::ShaderWarmUp frame(cube ? cube->GetDeviceTexture() : nullptr);
    for (const quarn::BuiltInShaderInfo& info : quarn::BuiltInShaders())
        if (quarn::Shader* pair = manager.GetShader(info.vertexName)) frame.Draw(info, *pair);
}

void BM_FirstFrame(benchmark::State& state)
{
    if (!Start()) return state.SkipWithError("no device");
    const bool warm = state.range(0) != 0;
    double registration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset();
        const auto start = std::chrono::steady_clock::now();
        quarn::ShaderManager& manager = quarn::ShaderManager::Instance();
        if (warm) {
            manager.RegisterBuiltIns();
        } else {
            for (const quarn::BuiltInShaderInfo& info : quarn::BuiltInShaders()) {
                quarn::Core& core = quarn::Core::Instance();
                auto vertex = core.TQCreateVertexShader(info.vertexSource());
                auto pixel = info.pixelSource ? core.TQCreatePixelShader(info.pixelSource()) : nullptr;
                manager.RegisterShader(info.vertexName,
                                       std::make_unique<quarn::Shader>(std::move(vertex), std::move(pixel)));
            }
        }
        glFinish();
        registration += Seconds(start);
        state.ResumeTiming();
        DrawEveryPair();
        glFinish();
    }
    state.counters["registration_ms"] =
        benchmark::Counter(registration * 1000.0, benchmark::Counter::kAvgIterations);
    quarn::ShaderManager::Release();
}
BENCHMARK(BM_FirstFrame)->Arg(1)->Arg(0)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

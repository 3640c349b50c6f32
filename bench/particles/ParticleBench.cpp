// Particles updated and drawn per second at 640x480 on the offscreen device (Mesa's
// software rasteriser), for 10,000 and 100,000 live particles as point sprites and as
// quads, every frame finished so that the rasteriser's work counts; and the CPU update
// alone, per particle. Particles are about 6 pixels across, so the rasteriser does not
// dominate. The pools are full and stay full: each particle lives long enough,
// and as many are born per second as die.
#include "engine/core/Core.h"
#include "engine/particles/PSysBasic.h"
#include "engine/resources/TextureManager.h"

#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<quarn::PSysBasic> FullSystem(std::uint32_t count)
{
    auto system = std::make_unique<quarn::PSysBasic>(count);
    system->Seed(3);
    system->settings.lifeMin = 2.0f, system->settings.lifeMax = 4.0f;
    system->settings.emissionRate = float(count) / 3.0f;
    system->settings.spawnMin = {-1, -1, -1}, system->settings.spawnMax = {1, 1, 1};
    system->settings.directionMin = {-1, 0, -1}, system->settings.directionMax = {1, 2, 1};
    system->settings.gravity = 1.0f, system->settings.gravityOn = true;
    system->settings.size = 0.1f; // about 6 pixels across at the eye's distance
    system->settings.colorMin = {1, 0.5f, 0.2f, 0.8f}, system->settings.colorMax = {1, 1, 0.5f, 1};
    // Fill the pool before measuring.
    for (float t = 0.0f; system->GetCount() < count && t < 60.0f; t += 0.25f)
        system->Update(t);
    system->settings.emissionRate = float(count) / 3.0f;
    return system;
}

pallomir::gfx::Matrix LookAt()
{
    // Eye at (0, 0, -8) looking along +z: the identity view moved back.
    pallomir::gfx::Matrix view;
    view.m[3][2] = 8.0f;
    return view;
}

pallomir::gfx::Matrix Perspective()
{
    pallomir::gfx::Matrix p;
    const float f = 1.0f / std::tan(0.4f);
    p.m[0][0] = f, p.m[1][1] = f * float(kWidth) / float(kHeight);
    p.m[2][2] = 100.0f / (100.0f - 0.5f), p.m[2][3] = 1.0f, p.m[3][2] = -0.5f * p.m[2][2], p.m[3][3] = 0.0f;
    return p;
}

void BM_UpdateAndDraw(benchmark::State& state)
{
    quarn::Core& core = quarn::Core::Instance();
    if (!core.IsInitialised() &&
        !pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_A8R8G8B8)) {
        state.SkipWithError("no offscreen device");
        return;
    }
    quarn::TextureManager::Instance();
    const auto count = std::uint32_t(state.range(0));
    const std::unique_ptr<quarn::PSysBasic> system = FullSystem(count);
    system->SetDrawMode(int(state.range(1)));
    core.TQSetView(LookAt());
    core.TQSetProjection(Perspective());
    float t = 60.0f;
    for (auto _ : state) {
        t += kFrame;
        system->Update(t);
        core.TQBeginRender(true);
        system->Draw(t);
        core.TQEndRender(false, nullptr);
        glFinish();
    }
    state.counters["particles"] = double(system->GetCount());
    state.counters["particles/s"] = benchmark::Counter(
        double(system->GetCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(1) == quarn::ParticleSystem::QUADS ? "quads" : "point sprites");
}
BENCHMARK(BM_UpdateAndDraw)
    ->Args({10000, quarn::ParticleSystem::POINT_SPRITES})
    ->Args({10000, quarn::ParticleSystem::QUADS})
    ->Args({100000, quarn::ParticleSystem::POINT_SPRITES})
    ->Args({100000, quarn::ParticleSystem::QUADS})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UpdateOnly(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    const std::unique_ptr<quarn::PSysBasic> system = FullSystem(count);
    float t = 60.0f;
    for (auto _ : state) {
        t += kFrame;
        system->Update(t);
        benchmark::DoNotOptimize(system->GetCount());
    }
    state.counters["s/particle"] =
        benchmark::Counter(double(system->GetCount()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["particles/s"] = benchmark::Counter(
        double(system->GetCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

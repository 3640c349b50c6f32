// The frame cost of the 3D example demo "orbit" at 640 × 480 on the software rasteriser,
// split the way a frame spends it: the scene update (animation of every object and the
// camera), the render queue (culling and the passes of the scene, update included), and the
// post effects (the per-mesh motion blur's trails and the glow over the picture), then the
// whole frame. Every frame ends with glFinish.
#include "DemoSys/CTQParam.h"
#include "Modifier/CGlareModifier.h"
#include "Modifier/MotionBlur.h"
#include "engine/core/Core.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneImporter.h"

#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 480;
// A moment with the moons in full flight.
constexpr float kSeconds = 2.0f;

void Set(Tolvark::DemoSys::IEntity& entity, const char* name, const char* value)
{
    Tolvark::DemoSys::CTQParam* param = entity.GetAnimatable()->GetParamByName(name);
    param->GetObj()->FromString(value);
    param->Notify();
}

// The engine, the scene of examples/orbit and the demo's two post effects.
class Orbit {
public:
    Orbit()
    {
        if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_X8R8G8B8)) return;
        quarn::TextureManager::Instance();
        quarn::ShaderManager::Instance().RegisterBuiltIns();
        std::ifstream in(std::string(PALLOMIR_SOURCE_DIR) + "/examples/orbit/orbit.qrn", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        scene = quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), "orbit.qrn");
        if (!scene) return;
        blur = std::make_unique<MotionBlur>(nullptr);
        Set(*blur, "Spacing", "3");
        Set(*blur, "Trail-Alpha", "0.55");
        glare = std::make_unique<CGlareModifier>(nullptr);
        Set(*glare, "Num Passes", "3");
        Set(*glare, "Glare Intensity", "0.4");
        started = true;
    }
    ~Orbit()
    {
        glare.reset();
        blur.reset();
        scene.reset();
        quarn::ShaderManager::Release();
        quarn::TextureManager::Release();
        quarn::Core::Instance().TQShutdown();
    }
    void Begin()
    {
        quarn::Core& core = quarn::Core::Instance();
        core.TQSetDefaultStates();
        core.TQBeginRender(true);
    }
    void End()
    {
        quarn::Core::Instance().TQEndRender(true, nullptr);
        glFinish();
    }

    bool started = false;
    std::unique_ptr<quarn::Scene> scene;
    std::unique_ptr<MotionBlur> blur;
    std::unique_ptr<CGlareModifier> glare;
};

void BM_OrbitSceneUpdate(benchmark::State& state)
{
    Orbit orbit;
    if (!orbit.started) return state.SkipWithError("no device or no scene");
    float t = kSeconds;
    for (auto _ : state) {
        orbit.scene->Animate(t);
        t += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_OrbitSceneUpdate)->Unit(benchmark::kMicrosecond);

void BM_OrbitRenderQueue(benchmark::State& state)
{
    Orbit orbit;
    if (!orbit.started) return state.SkipWithError("no device or no scene");
    for (auto _ : state) {
        orbit.Begin();
        orbit.scene->Render(kSeconds);
        orbit.End();
    }
}
BENCHMARK(BM_OrbitRenderQueue)->Unit(benchmark::kMillisecond);

// The post effects alone, over a picture of the scene drawn once before timing.
void BM_OrbitPostEffects(benchmark::State& state)
{
    Orbit orbit;
    if (!orbit.started) return state.SkipWithError("no device or no scene");
    const bool trails = state.range(0) & 1, glow = state.range(0) & 2;
    const int time = int(kSeconds * 1000);
    for (auto _ : state) {
        state.PauseTiming();
        orbit.Begin();
        orbit.scene->Render(kSeconds);
        glFinish();
        state.ResumeTiming();
        if (trails) orbit.blur->ApplyToScene(*orbit.scene, kSeconds);
        if (glow) orbit.glare->Update(&time);
        orbit.End();
    }
}
BENCHMARK(BM_OrbitPostEffects)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgName("trails1_glow2")
    ->Unit(benchmark::kMillisecond);

void BM_OrbitFrame(benchmark::State& state)
{
    Orbit orbit;
    if (!orbit.started) return state.SkipWithError("no device or no scene");
    orbit.blur->SetInput(0, orbit.scene.get());
    const int time = int(kSeconds * 1000);
    for (auto _ : state) {
        orbit.Begin();
        orbit.scene->Render(kSeconds);
        orbit.glare->Update(&time);
        orbit.End();
    }
    orbit.blur->ClearInput(0);
}
BENCHMARK(BM_OrbitFrame)->Unit(benchmark::kMillisecond);

} // namespace

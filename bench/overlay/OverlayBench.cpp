// Frames per second of 50 full-screen overlays at 640x480 drawn by the engine (modifier
// update, state cache, material, fixed-function device) against the same 50 textured,
// blended quads drawn by a bare GL 3.3 program on the same offscreen context. Every frame
// is finished (glFinish) so that the rasteriser's work counts. BM_OverlaysOverBareGl
// reports both rates and their ratio.
#include "Data/CTQString.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IAnimatable.h"
#include "Modifier/CBillBoardModifier.h"
#include "engine/core/Core.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Texture.h"

#include "support/BareGl.h"
#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws the same stack of blended, textured full-screen quads in two ways, through the engine's
// overlay modifiers and through a small GL program, and compares the frame rates. Both sides fill
// their texture from the same texel function. The engine side also creates the offscreen context,
// so it has to be started before any bare GL object is made, and must outlive it. Two benchmarks
// time one side each; the third alternates both within an iteration and reports their ratio.
constexpr std::uint32_t kWidth = 640, kHeight = 480, kTexture = 256;
constexpr int kOverlays = 50;

// The top byte is a constant 0x80, about half opacity, so every layer really blends. Both
// coordinates must stay below 256 to keep to their own byte, which kTexture ensures: (3, 5) gives
// 0x80030506.
std::uint32_t Texel(std::uint32_t x, std::uint32_t y)
{
    return 0x80000000u | (x << 16) | (y << 8) | ((x ^ y) & 0xFF);
}

// Start has to succeed before Frame is called. The destructor also runs after a failed start, so
// callers can simply return.
struct Engine {
    std::vector<std::unique_ptr<CBillBoardModifier>> overlays;

    // minFilter: the texture's minifying filter; textures load with anisotropic (3).
    bool Start(std::uint32_t minFilter = 3)
    {
        if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_A8R8G8B8)) return false;
        quarn::TextureManager& textures = quarn::TextureManager::Instance();
        textures.CreateEmptyTexture("bench", kTexture, kTexture);
        quarn::ITexture* texture = textures.GetRessource("bench");
        if (!texture || !texture->GetDeviceTexture()) return false;
        texture->SetMinFilter(minFilter);
        pallomir::gfx::LockedRect locked;
        texture->GetDeviceTexture()->LockRect(0, &locked, nullptr, 0);
        // The pitch is the length of a row in bytes and may exceed the width, so it is divided by
        // 4 to step in 32-bit texels.
        for (std::uint32_t y = 0; y < kTexture; ++y)
            for (std::uint32_t x = 0; x < kTexture; ++x)
                static_cast<std::uint32_t*>(locked.bits)[y * std::uint32_t(locked.pitch) / 4 + x] =
                    Texel(x, y);
        texture->GetDeviceTexture()->UnlockRect(0);
        for (int i = 0; i < kOverlays; ++i) {
            auto overlay = std::make_unique<CBillBoardModifier>(nullptr);
            // The overlay finds its picture by name, so the texture has to be registered as
            // "bench" before this point. FromString changes only the value; Notify passes the
            // change on.
            Tolvark::DemoSys::CTQParam* name = overlay->GetAnimatable()->GetParamByName("Filename");
            name->GetObj()->FromString("bench");
            name->Notify();
            overlays.push_back(std::move(overlay));
        }
        return true;
    }
    ~Engine()
    {
        // Members are destroyed after the destructor's body, which would be after the core has
        // shut down; clearing here lets the overlays go while the texture manager and the device
        // still exist.
        overlays.clear();
        quarn::TextureManager::Release();
        quarn::Core::Instance().TQShutdown();
    }
    void Frame()
    {
        quarn::Core& core = quarn::Core::Instance();
        core.TQBeginRender(true);
        // Time stays at 0, so every frame asks for the same picture.
        int time = 0;
        for (auto& overlay : overlays)
            overlay->Update(&time);
        core.TQEndRender(false, nullptr);
        glFinish();
    }
};

// The same picture with one hand-written program: 50 full-screen quads, one texture,
// blended with source alpha, into a 640x480 framebuffer.
struct BareGl {
    pallomir::bench::Framebuffer framebuffer{kWidth, kHeight, false};
    pallomir::bench::QuadVertexArray quad;
    GLuint program = 0, texture = 0;

    // Needs a current GL context, as do the framebuffer and vertex array members built before this
    // body. Declaring the object after a started Engine meets this, and reverse destruction frees
    // the GL names before the context goes.
    BareGl()
    {
        const char* vs = "#version 330 core\n"
                         "layout(location=0) in vec2 pos; layout(location=1) in vec2 uv; out vec2 t;\n"
                         "void main() { gl_Position = vec4(pos, 0.0, 1.0); t = uv; }\n";
        const char* fs = "#version 330 core\nuniform sampler2D s; in vec2 t; out vec4 o;\n"
                         "void main() { o = texture(s, t); }\n";
        program = pallomir::bench::LinkProgram(vs, fs);
        std::vector<std::uint32_t> texels(kTexture * kTexture);
        for (std::uint32_t y = 0; y < kTexture; ++y)
            for (std::uint32_t x = 0; x < kTexture; ++x)
                texels[y * kTexture + x] = Texel(x, y);
        texture = pallomir::bench::CreatePictureTexture(kTexture, texels);
    }
    ~BareGl()
    {
        glDeleteProgram(program);
        glDeleteTextures(1, &texture);
    }
    void Frame()
    {
        // All the state the draw depends on is set again each frame, because in the combined
        // benchmark an engine frame runs in between and leaves its own bindings and switches
        // behind.
        framebuffer.Bind();
        quad.Bind();
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        // A sampler object left on unit 0 would override the texture's own filter settings, and
        // the bare side would then no longer sample the way its texture was set up.
        glBindSampler(0, 0);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Four strip vertices make one quad. With the depth test off, all 50 layers are blended
        // over each other, 640 x 480 x 50 or about 15.4 million pixels a frame.
        for (int i = 0; i < kOverlays; ++i)
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
};

void BM_Overlays(benchmark::State& state)
{
    Engine engine;
    if (!engine.Start()) {
        state.SkipWithError("no device");
        return;
    }
    engine.Frame(); // compiles the program outside the timing
    for (auto _ : state)
        engine.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareGl(benchmark::State& state)
{
    Engine engine; // the same context and machine state
    if (!engine.Start()) {
        state.SkipWithError("no device");
        return;
    }
    BareGl bare;
    // One untimed frame keeps first-use costs of the program and texture out of the measurement.
    bare.Frame();
    for (auto _ : state)
        bare.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Argument: the texture's minifying filter, anisotropic (3, what textures load with) or
// linear (2, what the bare program uses). The software rasteriser pays for anisotropy.
void BM_OverlaysOverBareGl(benchmark::State& state)
{
    Engine engine;
    if (!engine.Start(std::uint32_t(state.range(0)))) {
        state.SkipWithError("no device");
        return;
    }
    BareGl bare;
    engine.Frame();
    bare.Frame();
    double engineSeconds = 0, bareSeconds = 0;
    using Clock = std::chrono::steady_clock;
    // Running both frames in each iteration exposes them to the same load on the machine. The
    // benchmark's own time covers the pair, so each half is summed with a separate clock.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.Frame();
        const auto t1 = Clock::now();
        bare.Frame();
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = double(state.iterations());
    state.counters["engine_fps"] = engineSeconds > 0 ? frames / engineSeconds : 0;
    state.counters["bare_fps"] = bareSeconds > 0 ? frames / bareSeconds : 0;
    // This is engine time over bare time: 20 ms against 10 ms gives 2, so values above 1 mean the
    // engine is slower. The checks for zero avoid a division by zero if no time was recorded.
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
}

} // namespace

// Rates are based on wall-clock time, so rasteriser work done on other threads counts as well.
BENCHMARK(BM_Overlays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverlaysOverBareGl)->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine core's own cost per frame: begin with clear, state changes through the state
// cache (most of them repeating what the device already has, as modifiers do frame after
// frame), one flush, one quad, end and present to the offscreen back buffer. Against it a
// bare GL loop that clears and draws the same quad into a framebuffer of the same size.
// Both finish the frame (glFinish). BM_EngineOverBareGl reports the ratio as "ratio".
#include "engine/core/Core.h"

#include "support/BareGl.h"
#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <epoxy/gl.h>

using namespace pallomir::gfx;

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 200;

// Twenty bytes without padding, in the order that the FVF in StartCore declares: position with
// rhw, then colour. The bare program's attribute offsets depend on it too.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
};

const Vertex kQuad[4] = {{-0.5f, -0.5f, 0, 1, 0xFF3060A0},
                         {kWidth - 0.5f, -0.5f, 0, 1, 0xFF3060A0},
                         {-0.5f, kHeight - 0.5f, 0, 1, 0xFF3060A0},
                         {kWidth - 0.5f, kHeight - 0.5f, 0, 1, 0xFF3060A0}};

bool StartCore()
{
    if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_X8R8G8B8)) return false;
    quarn::Core& core = quarn::Core::Instance();
    core.TQSetDefaultStates();
    core.TQSetRenderState(RS_ZENABLE, 0);
    core.TQSetRenderState(RS_CULLMODE, CULL_NONE);
    // Stage 0 passes its second argument through unchanged, for colour and alpha alike; no texture
    // is set for the quad.
    core.TQSetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    core.TQSetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    core.TQFlushStates();
    // Set once on the device for the whole run. EngineFrame relies on it and never sets it again.
    core.GetDevice()->SetFVF(FVF_XYZRHW | FVF_DIFFUSE);
    return true;
}

// The frame number drives the two settings that change, so callers must raise it by one each time;
// the same number twice would turn them into repeats as well.
void EngineFrame(std::uint32_t frame)
{
    quarn::Core& core = quarn::Core::Instance();
    core.TQBeginRender(true);
    // Twenty settings a frame: eighteen repeat what the device has, two change.
    for (std::uint32_t i = 0; i < 6; ++i) {
        core.TQSetRenderState(RS_ZENABLE, 0);
        core.TQSetRenderState(RS_CULLMODE, CULL_NONE);
        core.TQSetSamplerState(0, SAMP_ADDRESSU, TADDRESS_WRAP);
    }
    // Alternates between off and on with even and odd frames.
    core.TQSetRenderState(RS_ALPHABLENDENABLE, frame & 1);
    core.TQSetRenderState(RS_TEXTUREFACTOR, frame);
    // Comes before the draw, so that the quad is drawn with this frame's settings.
    core.TQFlushStates();
    // The count is in triangles: a strip of four vertices makes two.
    core.GetDevice()->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
    core.TQEndRender(true, nullptr);
    glFinish();
}

struct BareGl {
    pallomir::bench::Framebuffer framebuffer{kWidth, kHeight, true};
    GLuint program = 0, vao = 0, vbo = 0;

    BareGl()
    {
        const char* vs = "#version 330 core\n"
                         "layout(location=0) in vec4 pos; layout(location=2) in vec4 col; out vec4 c;\n"
                         "void main() { vec2 p = (pos.xy + 0.5) / vec2(320.0, 200.0) * 2.0 - 1.0;\n"
                         "  gl_Position = vec4(p, 0.0, 1.0); c = col; }\n";
        const char* fs = "#version 330 core\nin vec4 c; out vec4 o;\nvoid main() { o = c; }\n";
        program = pallomir::bench::LinkProgram(vs, fs);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // The colour is 0xAARRGGBB, which lies in memory as blue, green, red, alpha on a
        // little-endian machine; GL_BGRA puts the channels back in order. It starts at byte 16,
        // after the four floats.
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
    }
    ~BareGl()
    {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
    }
    void Frame(std::uint32_t frame)
    {
        framebuffer.Bind();
        glBindVertexArray(vao);
        glViewport(0, 0, kWidth, kHeight);
        // Has to be off before the clear, which would otherwise touch only the scissor rectangle.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // Follows the same odd and even pattern as the engine's alpha blending, so both sides
        // change this state every frame.
        if (frame & 1)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glUseProgram(program);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof kQuad, kQuad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
};

void BM_EngineFrame(benchmark::State& state)
{
    if (!StartCore()) {
        state.SkipWithError("no device");
        return;
    }
    std::uint32_t frame = 0;
    // Uses number 0, so the first timed frame is number 1 and already changes both varying
    // settings.
    EngineFrame(frame++); // the program is made outside the timing
    for (auto _ : state)
        EngineFrame(frame++);
    quarn::Core::Instance().TQShutdown();
}

void BM_BareGlFrame(benchmark::State& state)
{
    if (!StartCore()) { // the same context and machine state
        state.SkipWithError("no device");
        return;
    }
    BareGl bare;
    std::uint32_t frame = 0;
    bare.Frame(frame++);
    for (auto _ : state)
        bare.Frame(frame++);
    quarn::Core::Instance().TQShutdown();
}

void BM_EngineOverBareGl(benchmark::State& state)
{
    if (!StartCore()) {
        state.SkipWithError("no device");
        return;
    }
    std::uint32_t frame = 0;
    {
        // The inner block destroys the bare program's GL objects before TQShutdown takes the
        // context away.
        BareGl bare;
        // An untimed frame on each side, so that first-use work does not count.
        EngineFrame(frame);
        bare.Frame(frame);
        double engineSeconds = 0, bareSeconds = 0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            // Raised once for the pair, so both sides draw the same frame number.
            ++frame;
            const auto t0 = Clock::now();
            EngineFrame(frame);
            const auto t1 = Clock::now();
            bare.Frame(frame);
            const auto t2 = Clock::now();
            engineSeconds += std::chrono::duration<double>(t1 - t0).count();
            bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        // Two means that the engine needs twice the bare loop's time.
        state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
        // Average microseconds a frame: 0.05 s over 1000 iterations is 50.
        state.counters["engine_us"] = engineSeconds * 1e6 / double(state.iterations());
        state.counters["bare_us"] = bareSeconds * 1e6 / double(state.iterations());
    }
    quarn::Core::Instance().TQShutdown();
}

BENCHMARK(BM_EngineFrame);
BENCHMARK(BM_BareGlFrame);
// The time shown for this one covers an engine frame and a bare frame together; its counters hold
// the separate figures.
BENCHMARK(BM_EngineOverBareGl);

} // namespace

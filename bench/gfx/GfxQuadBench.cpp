// Cost of a frame of N textured pre-transformed quads drawn through the device, against a
// bare GL loop that draws the same quads with one hand-written program. Both render
// offscreen on the software rasteriser and finish the frame (glFinish) so the GPU work
// counts. BM_DeviceOverBareGl reports the ratio of the two as the counter "ratio".
#include "platform/gfx/Device.h"

#include "support/BareGl.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <vector>

using namespace pallomir::gfx;

namespace {

// Draws many small overlapping textured quads through the device and through plain GL, and times
// each alone and then both in turn. Quads supplies the same vertices to both sides, and MakeScene
// and BareGl use the same texel colours and blending. BareGl creates no context of its own, so
// MakeScene has to succeed first and its scene must outlive the BareGl. Both frame functions clear
// to opaque black, switch texture on every quad and wait for the drawing to finish, which keeps
// the times comparable.
constexpr uint32_t kSize = 256;

// The layout is 28 bytes: position at 0, colour at 16, texture coordinates at 20. The vertex
// format in MakeScene and the attribute offsets in BareGl both describe it, so a change here must
// be made in all three places.
struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

std::vector<Vertex> Quads(int count)
{
    std::vector<Vertex> out;
    for (int i = 0; i < count; ++i) {
        // Scatters the quads but keeps them in the picture, since the remainder is at most 239.
        // Quad 7 gets x = 259 % 240 = 19 and y = 371 % 240 = 131.
        const float x = float((i * 37) % (kSize - 16)), y = float((i * 53) % (kSize - 16));
        // Each quad is 16 pixels wide and high, one texel per pixel. The half pixel shift puts its
        // edges between pixel centres, which lie on whole coordinates for pre-transformed
        // vertices: x = 19 runs from 18.5 to 34.5.
        const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + 15.5f, y1 = y + 15.5f;
        out.push_back({x0, y0, 0, 1, 0xFFFFFFFF, 0, 0});
        out.push_back({x1, y0, 0, 1, 0xFFFFFFFF, 1, 0});
        out.push_back({x0, y1, 0, 1, 0xFFFFFFFF, 0, 1});
        out.push_back({x1, y1, 0, 1, 0xFFFFFFFF, 1, 1});
    }
    return out;
}

// Members are destroyed in reverse order, so the buffer and textures go before the device that
// made them.
struct Scene {
    std::unique_ptr<Device> device;
    std::unique_ptr<Texture> textures[2];
    std::unique_ptr<VertexBuffer> buffer;
    int count = 0;
};

std::unique_ptr<Scene> MakeScene(int count)
{
    // Must come before the context is created. The last argument 0 leaves a value already set in
    // the environment alone.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto scene = std::make_unique<Scene>();
    std::string error;
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = kSize;
    scene->device = Device::Create(CreateOffscreenContext(&error), params, &error);
    // The caller gets null and skips its benchmark.
    if (!scene->device) return nullptr;
    Device& d = *scene->device;
    for (int t = 0; t < 2; ++t) {
        scene->textures[t] = d.CreateTexture(16, 16, 1, 0, TQFMT_A8R8G8B8, POOL_MANAGED);
        LockedRect locked;
        scene->textures[t]->LockRect(0, &locked, nullptr, 0);
        for (int i = 0; i < 16 * 16; ++i)
            static_cast<uint32_t*>(locked.bits)[i] = t ? 0xFF80C0FF : 0xFFFF8040;
        scene->textures[t]->UnlockRect(0);
    }
    const auto vertices = Quads(count);
    const uint32_t bytes = uint32_t(vertices.size() * sizeof(Vertex));
    const uint32_t fvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;
    scene->buffer = d.CreateVertexBuffer(bytes, USAGE_WRITEONLY, fvf, POOL_DEFAULT);
    void* data = nullptr;
    scene->buffer->Lock(0, bytes, &data, 0);
    std::memcpy(data, vertices.data(), bytes);
    scene->buffer->Unlock();
    d.SetRenderState(RS_LIGHTING, 0);
    d.SetRenderState(RS_ZENABLE, 0);
    d.SetRenderState(RS_CULLMODE, CULL_NONE);
    // Texels and vertex colours are fully opaque, so blending leaves the source colour unchanged,
    // but its cost is still part of the frame on both sides.
    d.SetRenderState(RS_ALPHABLENDENABLE, 1);
    d.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // Texture times vertex colour, the same product the bare fragment shader computes.
    d.SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d.SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d.SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d.SetFVF(fvf);
    scene->count = count;
    return scene;
}

// Like an overlay: each quad binds its texture and its part of the stream, then draws.
void DeviceFrame(Scene& scene)
{
    Device& d = *scene.device;
    d.BeginScene();
    d.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int i = 0; i < scene.count; ++i) {
        d.SetTexture(0, scene.textures[i & 1].get());
        // The offset selects the quad, so the draw starts at vertex 0: quad 3 begins at 3 * 4 * 28
        // = 336 bytes.
        d.SetStreamSource(0, scene.buffer.get(), uint32_t(i) * 4 * sizeof(Vertex), sizeof(Vertex));
        d.DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
    }
    d.EndScene();
    glFinish();
}

struct BareGl {
    pallomir::bench::Framebuffer framebuffer{kSize, kSize, false};
    GLuint program = 0, vao = 0, vbo = 0, textures[2] = {};
    GLint viewportLocation = -1;
    int count = 0;

    explicit BareGl(int quads) : count(quads)
    {
        // Adds back the half pixel that Quads took off, then scales pixels to clip space: 18.5
        // becomes 19 / 256 * 2 - 1, about -0.85.
        const char* vs =
            "#version 330 core\n"
            "layout(location=0) in vec4 pos; layout(location=2) in vec4 col; layout(location=4) in vec2 uv;\n"
            "uniform vec2 inv; out vec4 c; out vec2 t;\n"
            "void main() { vec2 p = (pos.xy + 0.5) * inv * 2.0 - 1.0; gl_Position = vec4(p, 0.0, 1.0); c = "
            "col; t = uv; }\n";
        const char* fs = "#version 330 core\nuniform sampler2D s; in vec4 c; in vec2 t; out vec4 o;\n"
                         "void main() { o = texture(s, t) * c; }\n";
        program = pallomir::bench::LinkProgram(vs, fs);
        viewportLocation = glGetUniformLocation(program, "inv");
        const auto vertices = Quads(quads);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // The colour is stored as 0xAARRGGBB, which lies in memory as blue, green, red, alpha.
        // GL_BGRA as the size puts the channels in order, and it is only allowed together with
        // normalised values.
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(16));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
        for (GLuint a : {0u, 2u, 4u})
            glEnableVertexAttribArray(a);
        glGenTextures(2, textures);
        for (int t = 0; t < 2; ++t) {
            std::vector<uint32_t> texels(256, t ? 0xFF80C0FF : 0xFFFF8040);
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            // The texture has one level. The default minifying filter expects mipmaps, which would
            // leave the texture incomplete and not usable for sampling.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }

    ~BareGl()
    {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(2, textures);
    }

    // Sets everything it relies on in each frame, as the device draws in the same context and may
    // leave other state behind.
    void Frame()
    {
        framebuffer.Bind();
        glBindVertexArray(vao);
        glViewport(0, 0, kSize, kSize);
        // The scissor test would also limit glClear, not just the quads.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A bound sampler object would override the texture's own filters, so unit 0 is freed of
        // one.
        glBindSampler(0, 0);
        glUseProgram(program);
        glUniform2f(viewportLocation, 1.0f / kSize, 1.0f / kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE0);
        for (int i = 0; i < count; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
            glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
        }
        glFinish();
    }
};

void BM_DeviceQuads(benchmark::State& state)
{
    auto scene = MakeScene(int(state.range(0)));
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    DeviceFrame(*scene); // compiles the program outside the timing
    for (auto _ : state)
        DeviceFrame(*scene);
    // Reports quads per second: 10 iterations of 1000 quads count as 10000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareGlQuads(benchmark::State& state)
{
    auto scene = MakeScene(int(state.range(0))); // the same context and machine state
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    // Declared after scene and so destroyed before it, while the context still exists.
    BareGl bare(int(state.range(0)));
    bare.Frame();
    for (auto _ : state)
        bare.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeviceOverBareGl(benchmark::State& state)
{
    auto scene = MakeScene(int(state.range(0)));
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    BareGl bare(int(state.range(0)));
    // One untimed frame on each side, so that first-use costs do not distort the ratio.
    DeviceFrame(*scene);
    bare.Frame();
    double deviceSeconds = 0, bareSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DeviceFrame(*scene);
        // The end of the device's time is the start of the bare loop's. Taking turns within an
        // iteration exposes both sides to the same changes in machine load.
        const auto t1 = Clock::now();
        bare.Frame();
        const auto t2 = Clock::now();
        deviceSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["device_ms"] = deviceSeconds * 1000.0 / double(state.iterations());
    state.counters["bare_ms"] = bareSeconds * 1000.0 / double(state.iterations());
    // 6 ms against 4 ms gives 1.5; with no measured bare time the result is 0.
    state.counters["ratio"] = bareSeconds > 0 ? deviceSeconds / bareSeconds : 0;
}

} // namespace

BENCHMARK(BM_DeviceQuads)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGlQuads)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceOverBareGl)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

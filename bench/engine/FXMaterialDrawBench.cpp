// The cost of drawing through an FX material pass against the same programs drawn by a bare
// GL loop. The material's frame: Begin (the bound matrices computed and set, tweakables
// written), BeginPass (pass states through the state manager into the core's cache, the
// programs and their constants), one indexed quad through the core, EndPass, End. The bare
// loop links the very GLSL the effect compiled to, fills its constant blocks and draws the
// same quad into a framebuffer of the same size. Both finish the frame (glFinish).
// BM_FXMaterialOverBareGl reports the ratio as "ratio".
#include "engine/fx/FXMaterial.h"
#include "engine/material/ShaderManager.h"
#include "platform/fx/CompileCache.h"
#include "platform/fx/Effect.h"
#include "platform/fx/IsolatedHlslCompiler.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Shader.h"

#include "support/BareGl.h"
#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <memory>

namespace gfx = pallomir::gfx;

namespace {

// Draws the same turning quad in two ways, through an FX material and through plain GL calls, and
// times each alone and then both in turn. MaterialScene starts the offscreen core, loads the
// effect and binds the quad; BareGl takes the compiled GLSL out of that loaded material, so a
// started scene must exist first. Both Frame methods derive the matrix from the frame number, so
// equal numbers draw equal pictures. The scene also owns the core that BareGl's GL objects rely
// on, so BareGl has to be gone before Stop.
constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 200;

const char* const kEffectName = "BenchFlat.fx";
const char* const kEffect = R"(
float4x4 wvp : WorldViewProjection;
float4 tint = {0.2, 0.5, 0.8, 1.0};
float4 FlatVS(float3 position : POSITION) : POSITION { return mul(float4(position, 1), wvp); }
float4 FlatPS() : COLOR { return tint; }
technique Flat
{
    pass P0
    {
        VertexShader = compile vs_2_0 FlatVS();
        PixelShader = compile ps_2_0 FlatPS();
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}
)";

// Corners in the order top left, top right, bottom left, bottom right. Under an unrotated matrix
// they are already clip coordinates, so the quad covers 0.9 of the picture each way: 288 by 180 of
// the 320 by 200 pixels.
const float kPositions[4][3] = {
    {-0.9f, 0.9f, 0.5f}, {0.9f, 0.9f, 0.5f}, {-0.9f, -0.9f, 0.5f}, {0.9f, -0.9f, 0.5f}};
// Two triangles that share the edge between corners 1 and 2; both loops draw with these indices.
const std::uint16_t kIndices[6] = {0, 1, 2, 1, 3, 2};

// The engine started with the material loaded and the quad in the core's streams.
struct MaterialScene {
    std::unique_ptr<quarn::fx::FXMaterial> material;
    std::unique_ptr<gfx::VertexBuffer> positions;
    std::unique_ptr<gfx::IndexBuffer> indices;
    std::unique_ptr<gfx::VertexDeclaration> declaration;
    quarn::fx::FXDrawContext context;

    // Returns false when the core does not start or the effect does not load; the benchmarks then
    // skip without drawing. The steps depend on each other: the effect text is registered before
    // Load asks for it by name, and the vertex declaration is built from the loaded material.
    bool Start()
    {
        pallomir::fx::StartCompilerWorker();
        pallomir::fx::CompileCache::Instance().SetDirectory("");
        if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_X8R8G8B8)) return false;
        quarn::Core& core = quarn::Core::Instance();
        core.TQSetDefaultStates();
        quarn::ShaderManager::Instance().RegisterBuiltInEffect(kEffectName, kEffect);
        material = std::make_unique<quarn::fx::FXMaterial>("bench");
        // A load failure arrives as an exception and becomes a plain false here, so it ends one
        // benchmark and not the whole run.
        try {
            material->Load(kEffectName);
        } catch (const std::exception&) {
            return false;
        }
        gfx::Device& device = *core.GetDevice();
        // The vertex format argument is 0 because the layout comes from the declaration created
        // below.
        positions = device.CreateVertexBuffer(sizeof kPositions, 0, 0, gfx::POOL_MANAGED);
        void* bits = nullptr;
        positions->Lock(0, 0, &bits, 0);
        std::memcpy(bits, kPositions, sizeof kPositions);
        positions->Unlock();
        indices = device.CreateIndexBuffer(sizeof kIndices, 0, gfx::TQFMT_INDEX16, gfx::POOL_MANAGED);
        indices->Lock(0, 0, &bits, 0);
        std::memcpy(bits, kIndices, sizeof kIndices);
        indices->Unlock();
        declaration = device.CreateVertexDeclaration(material->GetVertexElements().data());
        core.TQSetVertexDeclaration(declaration.get());
        // The stride of 12 is three floats, one row of kPositions.
        core.TQSetStreamSource(0, positions.get(), 12);
        core.TQSetIndices(indices.get());
        return true;
    }
    // Undoes Start: the declaration is unbound before it is destroyed, and the material and
    // buffers go before TQShutdown because they were made with the core's device.
    void Stop()
    {
        quarn::Core::Instance().TQSetVertexDeclaration(nullptr);
        material.reset();
        declaration.reset();
        positions.reset();
        indices.reset();
        quarn::ShaderManager::Release();
        quarn::Core::Instance().TQShutdown();
    }
    void Frame(std::uint32_t frame)
    {
        quarn::Core& core = quarn::Core::Instance();
        core.TQBeginRender(false);
        // The object turns: the bound matrix changes every frame.
        const float angle = 0.01f * float(frame);
        // Only the upper left 2 by 2 part is written, a turn about z; the other elements keep the
        // values the context was constructed with. This must come before Begin, which computes the
        // bound matrices from the context.
        context.world.m[0][0] = std::cos(angle);
        context.world.m[0][1] = std::sin(angle);
        context.world.m[1][0] = -std::sin(angle);
        context.world.m[1][1] = std::cos(angle);
        const unsigned passes = material->Begin(context);
        for (unsigned pass = 0; pass < passes; ++pass) {
            material->BeginPass(pass);
            // Four vertices and two triangles, which use up the six indices.
            core.TQDrawIndexed(0, 0, 4, 0, 2);
            material->EndPass();
        }
        material->End();
        core.TQEndRender(true, nullptr);
        glFinish();
    }
};

// The effect's own GLSL, linked and drawn by hand.
struct BareGl {
    pallomir::bench::Framebuffer framebuffer{kWidth, kHeight, true};
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, blocks[2] = {};
    // Each array holds 1024 + 128 = 1152 floats, or 4608 bytes. The two must stay the same size,
    // since sizeof vertexConstants is used for both uniform buffers.
    float vertexConstants[256 * 4 + 32 * 4] = {};
    float pixelConstants[256 * 4 + 32 * 4] = {};

    // Picks one vertex and one pixel text from the compiled programs. A later program of the same
    // stage would replace an earlier one, so this suits an effect with a single pass, as here.
    explicit BareGl(const pallomir::fx::Effect& effect)
    {
        std::string vertex, pixel;
        for (const pallomir::fx::CompiledProgram& compiled : effect.Compilation().Programs())
            (compiled.stage == pallomir::fx::ShaderStage::Vertex ? vertex : pixel) =
                compiled.result.shader.glsl;
        program = glCreateProgram();
        for (auto [type, text] :
             {std::pair{GL_VERTEX_SHADER, vertex.c_str()}, std::pair{GL_FRAGMENT_SHADER, pixel.c_str()}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // An attached shader is only marked for deletion; GL frees it together with the
            // program.
            glDeleteShader(shader);
        }
        // Attribute locations take effect at link time, so this has to stay before glLinkProgram.
        // Location 0 is the one the vertex array fills below.
        glBindAttribLocation(program, 0, "in_POSITION0");
        glLinkProgram(program);
        const char* names[2] = {"PmVertexConstants", "PmPixelConstants"};
        glGenBuffers(2, blocks);
        for (GLuint i = 0; i < 2; ++i) {
            // Block i reads from binding point i, 0 for the vertex constants and 1 for the pixel
            // constants, the same numbers Frame gives to glBindBufferBase.
            glUniformBlockBinding(program, glGetUniformBlockIndex(program, names[i]), i);
            glBindBuffer(GL_UNIFORM_BUFFER, blocks[i]);
            glBufferData(GL_UNIFORM_BUFFER, sizeof vertexConstants, nullptr, GL_DYNAMIC_DRAW);
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof kPositions, kPositions, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        glGenBuffers(1, &ibo);
        // The index buffer binding is stored in the vertex array, so vao must be bound here; Frame
        // then gets the indices back by binding vao alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);
        const float tint[4] = {0.2f, 0.5f, 0.8f, 1.0f};
        // The tint follows the sixteen floats of the matrix, at floats 16 to 19.
        std::memcpy(&pixelConstants[16], tint, sizeof tint);
    }
    ~BareGl()
    {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        GLuint buffers[4] = {vbo, ibo, blocks[0], blocks[1]};
        glDeleteBuffers(4, buffers);
    }
    // Sets the GL state it depends on each time, because in the ratio benchmark the material's
    // frame runs before it in the same context.
    void Frame(std::uint32_t frame)
    {
        framebuffer.Bind();
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(program);
        glBindVertexArray(vao);
        const float angle = 0.01f * float(frame);
        // The same elements as MaterialScene::Frame writes, row by row. Frame 100 gives an angle
        // of 1.0, so the first row starts with about 0.54 and 0.84.
        const float rows[16] = {std::cos(angle),
                                std::sin(angle),
                                0,
                                0,
                                -std::sin(angle),
                                std::cos(angle),
                                0,
                                0,
                                0,
                                0,
                                1,
                                0,
                                0,
                                0,
                                0,
                                1};
        std::memcpy(vertexConstants, rows, sizeof rows);
        std::memcpy(&vertexConstants[16], &pixelConstants[16], 16);
        for (GLuint i = 0; i < 2; ++i) {
            glBindBuffer(GL_UNIFORM_BUFFER, blocks[i]);
            // Uploads all 4608 bytes of each block, although the matrix and tint fill only the
            // first 80.
            glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof vertexConstants,
                            i ? pixelConstants : vertexConstants);
            glBindBufferBase(GL_UNIFORM_BUFFER, i, blocks[i]);
        }
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
};

void BM_FXMaterialFrame(benchmark::State& state)
{
    MaterialScene scene;
    if (!scene.Start()) {
        state.SkipWithError("the material did not load");
        return;
    }
    std::uint32_t frame = 0;
    // One frame before the loop keeps first-use costs out of the timing.
    scene.Frame(frame++);
    for (auto _ : state)
        scene.Frame(frame++);
    scene.Stop();
}

void BM_BareGlFrame(benchmark::State& state)
{
    MaterialScene scene; // the same context, and the GLSL to link
    if (!scene.Start()) {
        state.SkipWithError("the material did not load");
        return;
    }
    {
        // The inner block destroys bare, and with it its GL objects, before Stop shuts the core
        // down.
        BareGl bare(*scene.material->GetEffect());
        std::uint32_t frame = 0;
        bare.Frame(frame++);
        for (auto _ : state)
            bare.Frame(frame++);
    }
    scene.Stop();
}

void BM_FXMaterialOverBareGl(benchmark::State& state)
{
    MaterialScene scene;
    if (!scene.Start()) {
        state.SkipWithError("the material did not load");
        return;
    }
    {
        BareGl bare(*scene.material->GetEffect());
        std::uint32_t frame = 0;
        scene.Frame(frame);
        bare.Frame(frame);
        double materialSeconds = 0, bareSeconds = 0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            // Advanced once per iteration, so both loops draw the same angle.
            ++frame;
            const auto t0 = Clock::now();
            scene.Frame(frame);
            // Ends the material's time and starts the bare loop's. Each Frame ends with glFinish,
            // so no drawing of the first is left to be counted in the second.
            const auto t1 = Clock::now();
            bare.Frame(frame);
            const auto t2 = Clock::now();
            materialSeconds += std::chrono::duration<double>(t1 - t0).count();
            bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        // Above 1 the material costs more: 300 µs against 200 µs gives 1.5. Without any measured
        // bare time the ratio is 0, not a division by zero.
        state.counters["ratio"] = bareSeconds > 0 ? materialSeconds / bareSeconds : 0;
        state.counters["material_us"] = materialSeconds * 1e6 / double(state.iterations());
        state.counters["bare_us"] = bareSeconds * 1e6 / double(state.iterations());
    }
    scene.Stop();
}

BENCHMARK(BM_FXMaterialFrame);
BENCHMARK(BM_BareGlFrame);
BENCHMARK(BM_FXMaterialOverBareGl);

} // namespace

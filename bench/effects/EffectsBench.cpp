// Frame cost of each post-processing effect at 640x480 on the offscreen device against a
// bare GL 3.3 program doing the same passes on the same context: a full-screen picture,
// then the effect's passes (the same number of full-screen draws, texture taps and target
// sizes, the grabbed back buffer copied as the engine copies it). Every frame is finished
// (glFinish) so that the rasteriser's work counts. Each benchmark reports both frame rates
// and their ratio (engine time / bare time).
//
// BM_AuroraEffectPart plays the layers of the example demo's effect part (bars 9 to 11: the
// sky, the glow over it, the vignette, then the rosette drawn into a render texture,
// twirled by a plasma grid into a second one and run through prism.fx) from the demo's own
// files, 60 frames a demo second, without and with capture (read-back and the
// uncompressed AVI writer into the temporary folder), and reports frames a second.
#include "DemoSys/CTQParam.h"
#include "DemoSys/IAnimatable.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CBlurModifier.h"
#include "Modifier/CEffectPostProcessingModifier.h"
#include "Modifier/CFeedbackModifier.h"
#include "Modifier/CGlareModifier.h"
#include "Modifier/CHWBlur20Modifier.h"
#include "Modifier/CHWBlurModifier.h"
#include "Modifier/CPlasmaModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "Modifier/MixerModifier.h"
#include "engine/core/Core.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Texture.h"
#include "video/VideoCapture.h"

#include "support/BareGl.h"
#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kTexture = 256;

using Tolvark::DemoSys::IEntity;
using Tolvark::DemoSys::IModifier;

std::uint32_t Texel(std::uint32_t x, std::uint32_t y)
{
    // Opaque, with x in red, y in green and their exclusive or in blue: x = 3, y = 5 gives
    // 0xFF030506. Coordinates must stay below 256, or x would spill into the alpha byte and y into
    // red. Both sides build their picture with this function, so they draw the same texels.
    return 0xFF000000u | (x << 16) | (y << 8) | ((x ^ y) & 0xFF);
}

// Sets a parameter from text and then notifies it. The name must exist on the entity, as the
// result of the lookup is used unchecked.
void Set(IEntity& entity, const char* name, const std::string& value)
{
    Tolvark::DemoSys::CTQParam* param = entity.GetAnimatable()->GetParamByName(name);
    param->GetObj()->FromString(value.c_str());
    param->Notify();
}

// The engine with a picture texture; the scenes are built per effect.
struct Engine {
    std::vector<std::unique_ptr<IModifier>> owned;
    // Plain pointers into owned; nothing here is freed through them. Every build function sets
    // this list, as Frame updates only what is in it.
    std::vector<IEntity*> order; // as a complex updates them: consumers first

    bool Start()
    {
        // Must succeed before anything is built: the modifiers and the bare program's GL objects
        // need the device and context it makes. The destructor runs even after a failed start.
        if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_A8R8G8B8)) return false;
        quarn::ShaderManager::Instance().RegisterBuiltIns();
        quarn::TextureManager& textures = quarn::TextureManager::Instance();
        textures.CreateEmptyTexture("bench", kTexture, kTexture);
        quarn::ITexture* texture = textures.GetRessource("bench");
        if (!texture || !texture->GetDeviceTexture()) return false;
        texture->SetMinFilter(2);
        pallomir::gfx::LockedRect locked;
        texture->GetDeviceTexture()->LockRect(0, &locked, nullptr, 0);
        for (std::uint32_t y = 0; y < kTexture; ++y)
            for (std::uint32_t x = 0; x < kTexture; ++x)
                static_cast<std::uint32_t*>(locked.bits)[y * std::uint32_t(locked.pitch) / 4 + x] =
                    Texel(x, y);
        texture->GetDeviceTexture()->UnlockRect(0);
        return true;
    }
    ~Engine()
    {
        // The order matters: the modifiers go first, then the managers whose shaders and textures
        // they use, and the core with its device last.
        order.clear();
        owned.clear();
        quarn::ShaderManager::Release();
        quarn::TextureManager::Release();
        quarn::Core::Instance().TQShutdown();
    }
    template <class T> T& Make()
    {
        // The vector may move its pointers as it grows, but the modifiers stay where they are, so
        // references handed out earlier remain valid.
        owned.push_back(std::make_unique<T>(nullptr));
        return static_cast<T&>(*owned.back());
    }
    CBillBoardModifier& Picture()
    {
        auto& picture = Make<CBillBoardModifier>();
        // Names the texture that Start filled, so Start has to come first.
        Set(picture, "Filename", "bench");
        return picture;
    }
    // Renders the input into a texture as large as the screen, which makes this pass comparable to
    // the bare program's picture targets. The name is the caller's, and the mixer case uses a
    // different one for each of its two textures.
    CRenderTextureModifier& TextureOf(IModifier& input, const char* name)
    {
        auto& texture = Make<CRenderTextureModifier>();
        Set(texture, "Width", std::to_string(kWidth));
        Set(texture, "Height", std::to_string(kHeight));
        Set(texture, "Name", name);
        texture.SetInput(0, input.GetOutput(0));
        return texture;
    }
    void Frame()
    {
        quarn::Core& core = quarn::Core::Instance();
        core.TQBeginRender(true);
        // The time stands still, so successive frames ask the engine for the same work.
        const int time = 40;
        for (IEntity* entity : order)
            entity->Update(&time);
        core.TQEndRender(false, nullptr);
        // Waits until the drawing is done, so the clock read after Frame covers it.
        glFinish();
    }
};

// A framebuffer with a colour texture to sample.
class TextureTarget {
public:
    TextureTarget(int width, int height) : width(width), height(height)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Allocates the storage without contents; what is in it is undefined until the first clear
        // or draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // Needed because there is just one level: the default minifying filter expects mipmaps,
        // and without them the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    // A copy would delete the same GL objects a second time.
    TextureTarget(const TextureTarget&) = delete;
    TextureTarget& operator=(const TextureTarget&) = delete;
    ~TextureTarget()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
    }
    int width, height;
    GLuint fbo = 0, texture = 0;
};

// The bare program: full-screen quads of a few taps each between texture targets.
struct BareGl {
    // These are made as members, so a GL context must be current when a BareGl is constructed. The
    // benchmark declares it after the engine, which also destroys it first, while the context
    // still exists.
    TextureTarget screen{kWidth, kHeight}, scratch{kWidth, kHeight}, second{256, 256};
    TextureTarget picture{kWidth, kHeight}, picture2{kWidth, kHeight}, feedback{512, 512};
    pallomir::bench::QuadVertexArray quad;
    GLuint source = 0;
    std::map<int, GLuint> programs; // by tap count

    BareGl()
    {
        std::vector<std::uint32_t> texels(kTexture * kTexture);
        for (std::uint32_t y = 0; y < kTexture; ++y)
            for (std::uint32_t x = 0; x < kTexture; ++x)
                texels[y * kTexture + x] = Texel(x, y);
        source = pallomir::bench::CreatePictureTexture(kTexture, texels);
    }
    ~BareGl()
    {
        for (const auto& [taps, program] : programs)
            glDeleteProgram(program);
        glDeleteTextures(1, &source);
    }
    GLuint Program(int taps)
    {
        // Looking up a new tap count inserts 0, which fails the test and falls through to the
        // linking below. Later calls return the stored program.
        if (GLuint& program = programs[taps]) return program;
        const char* vs = "#version 330 core\n"
                         "layout(location=0) in vec2 pos; layout(location=1) in vec2 uv; out vec2 t;\n"
                         "void main() { gl_Position = vec4(pos, 0.0, 1.0); t = uv; }\n";
        std::string fs = "#version 330 core\nuniform sampler2D s; uniform sampler2D s2; uniform vec2 step;\n"
                         "in vec2 t; out vec4 o;\nvoid main() {\n    o = vec4(0.0);\n";
        for (int k = 0; k < taps; ++k)
            fs += "    o += texture(" + std::string(k % 2 && taps == 2 ? "s2" : "s") + ", t + step * " +
                  std::to_string(k - taps / 2) + ".0) * 0.2;\n";
        fs += "}\n";
        programs[taps] = pallomir::bench::LinkProgram(vs, fs.c_str());
        return programs[taps];
    }
    // One full-screen quad into the target from the texture with the taps, blended or not.
    void Pass(const TextureTarget& target, GLuint from, int taps, bool blend, GLuint from2 = 0)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        const GLuint program = Program(taps);
        glUseProgram(program);
        // The linker may drop uniforms that do not affect the output, such as s2 in most programs.
        // Their location is then -1, and GL ignores the call.
        glUniform1i(glGetUniformLocation(program, "s"), 0);
        glUniform1i(glGetUniformLocation(program, "s2"), 1);
        // Taps are one target pixel apart, along x only.
        glUniform2f(glGetUniformLocation(program, "step"), 1.0f / float(target.width), 0.0f);
        glActiveTexture(GL_TEXTURE1);
        // Without a second picture the first goes on both units, so unit 1 never keeps a texture
        // from an earlier pass.
        glBindTexture(GL_TEXTURE_2D, from2 ? from2 : from);
        // Unit 0 is selected last, so it is the active unit again when the pass ends.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, from);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void Clear(const TextureTarget& target)
    {
        // Clearing ignores the viewport, so none is set, but it obeys the scissor test and the
        // colour mask, which Frame resets beforehand.
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // What the engine does to grab the picture drawn so far.
    void Grab()
    {
        // Copies the whole screen target at its own size into the scratch target, whose texture
        // the next pass can read. Drawing from the screen's texture into the screen itself would
        // be undefined. Read and draw bindings differ afterwards; Clear and Pass bind both again.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch.fbo);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // n passes each way, ping-ponging between the second target and the scratch target.
    void PingPong(int passes, int taps)
    {
        const TextureTarget* targets[2] = {&second, &scratch};
        // Expects Grab to have filled the scratch target. The first pass reads it and writes the
        // second target, so no pass reads the texture it draws into.
        GLuint from = scratch.texture;
        int next = 0;
        // Five passes each way make ten draws. The number is always even, so the last draw lands
        // in the scratch target, and its texture is what gets blended over the screen.
        for (int p = 0; p < 2 * passes; ++p) {
            Clear(*targets[next]);
            Pass(*targets[next], from, taps, false);
            from = targets[next]->texture;
            next = 1 - next;
        }
        Pass(screen, from, 1, true);
    }
    void Frame(const std::function<void(BareGl&)>& effect)
    {
        // The engine draws in the same context and leaves its own state behind, so everything the
        // passes depend on is set again for each frame.
        quad.Bind();
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        // A bound sampler object would override the filters set on the textures.
        glBindSampler(0, 0);
        glBindSampler(1, 0);
        Clear(screen);
        effect(*this);
        glFinish();
    }
};

// An effect: how to build it in the engine, and what the bare program draws for it.
struct EffectCase {
    const char* name;
    // Creates the modifiers, connects them and fills the engine's order list; runs once, outside
    // the timing.
    std::function<void(Engine&)> build;
    // Called for every bare frame.
    std::function<void(BareGl&)> bare;
};

std::string SourceFile(const char* relative)
{
    return std::string(PALLOMIR_SOURCE_DIR) + "/" + relative;
}

// The picture drawn to the screen, then the effect grabbing it.
template <class T> std::function<void(Engine&)> Grabbing(std::function<void(T&)> setup = nullptr)
{
    return [setup](Engine& engine) {
        auto& picture = engine.Picture();
        auto& effect = engine.Make<T>();
        if (setup) setup(effect);
        // Drawing order counts here: the effect has no input and takes what is already on the back
        // buffer, so the picture has to come first.
        engine.order = {&picture, &effect};
    };
}

// The picture drawn into a render texture that feeds the effect.
template <class T> std::function<void(Engine&)> Fed(std::function<void(T&)> setup = nullptr)
{
    // The chain runs from picture to texture to effect, while the update order is the reverse. The
    // setup, if there is one, runs after the input is connected.
    return [setup](Engine& engine) {
        auto& picture = engine.Picture();
        auto& texture = engine.TextureOf(picture, "fed");
        auto& effect = engine.Make<T>();
        effect.SetInput(0, texture.GetOutput(0));
        if (setup) setup(effect);
        engine.order = {&effect, &texture, &picture};
    };
}

// The benchmark argument is an index into this list, so a case added here also needs a wider range
// in the registration at the end.
const std::vector<EffectCase>& Cases()
{
    static const std::vector<EffectCase> cases = {
        {"Post Processing (prism.fx)", Grabbing<CEffectPostProcessingModifier>([](auto& effect) {
             Set(effect, "Filename", SourceFile("examples/aurora/prism.fx"));
         }),
         [](BareGl& gl) {
             gl.Pass(gl.screen, gl.source, 1, true);
             gl.Grab();
             // The seven taps stand for the effect's texture reads in a single pass.
             gl.Pass(gl.screen, gl.scratch.texture, 7, true);
         }},
        {"Convolution Blur", Grabbing<CHWBlurModifier>(),
         [](BareGl& gl) {
             gl.Pass(gl.screen, gl.source, 1, true);
             gl.Grab();
             // Ten draws of four taps, then one to put the result back on the screen.
             gl.PingPong(5, 4);
         }},
        {"Glare", Grabbing<CGlareModifier>(),
         [](BareGl& gl) {
             gl.Pass(gl.screen, gl.source, 1, true);
             gl.Grab();
             gl.PingPong(5, 4);
         }},
        {"Convolution Blur (ps 2.0)", Grabbing<CHWBlur20Modifier>(),
         [](BareGl& gl) {
             gl.Pass(gl.screen, gl.source, 1, true);
             gl.Grab();
             // Same passes as the plain blur, but nine taps in each draw.
             gl.PingPong(5, 9);
         }},
        {"Directional Blur", Fed<CBlurModifier>(),
         [](BareGl& gl) {
             gl.Clear(gl.picture);
             gl.Pass(gl.picture, gl.source, 1, true);
             // Twenty blended layers of the fed picture, one tap each.
             for (int k = 0; k < 20; ++k)
                 gl.Pass(gl.screen, gl.picture.texture, 1, true);
         }},
        {"Feedback", Fed<CFeedbackModifier>(),
         [](BareGl& gl) {
             gl.Clear(gl.picture);
             gl.Pass(gl.picture, gl.source, 1, true);
             // The feedback target carries over from frame to frame: its old contents are blended
             // over the new picture before it is cleared and given the result for the next frame.
             // Clearing it earlier would lose the echo.
             gl.Pass(gl.picture, gl.feedback.texture, 1, true);
             gl.Clear(gl.feedback);
             gl.Pass(gl.feedback, gl.picture.texture, 1, true);
             gl.Pass(gl.screen, gl.picture.texture, 1, true);
         }},
        {"Plasma", Fed<CPlasmaModifier>(),
         [](BareGl& gl) {
             gl.Clear(gl.picture);
             gl.Pass(gl.picture, gl.source, 1, true);
             gl.Pass(gl.screen, gl.picture.texture, 1, true);
         }},
        {"Mixer",
         [](Engine& engine) {
             auto& first = engine.Picture();
             auto& firstTexture = engine.TextureOf(first, "first");
             auto& second = engine.Picture();
             auto& secondTexture = engine.TextureOf(second, "second");
             auto& mixer = engine.Make<MixerModifier>();
             mixer.SetInput(0, firstTexture.GetOutput(0));
             mixer.SetInput(1, secondTexture.GetOutput(0));
             Set(mixer, "Filename", SourceFile("tests/data/fx/Mix.fx"));
             // Each render texture comes directly before the picture that it renders, and the
             // mixer that reads both comes first.
             engine.order = {&mixer, &firstTexture, &first, &secondTexture, &second};
         },
         [](BareGl& gl) {
             gl.Clear(gl.picture);
             gl.Pass(gl.picture, gl.source, 1, true);
             gl.Clear(gl.picture2);
             gl.Pass(gl.picture2, gl.source, 1, true);
             // Two taps select the program that reads both textures; the blend is off because the
             // shader does the mixing.
             gl.Pass(gl.screen, gl.picture.texture, 2, false, gl.picture2.texture);
         }},
    };
    return cases;
}

void BM_EffectOverBareGl(benchmark::State& state)
{
    // at() throws for an index outside the list.
    const EffectCase& effect = Cases().at(std::size_t(state.range(0)));
    state.SetLabel(effect.name);
    Engine engine;
    if (!engine.Start()) {
        state.SkipWithError("no device");
        return;
    }
    effect.build(engine);
    BareGl bare;
    // Runs after build, as it needs the order list.
    engine.Frame(); // compiles programs and makes targets outside the timing
    bare.Frame(effect.bare);
    double engineSeconds = 0, bareSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Engine and bare frames alternate, so a slow spell of the machine touches both sums
        // alike. Each ends with glFinish, so neither leaves work behind for the other's time. The
        // benchmark's own time covers the two together; the counters tell them apart.
        engine.Frame();
        const auto t1 = Clock::now();
        bare.Frame(effect.bare);
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = double(state.iterations());
    state.counters["engine_fps"] = engineSeconds > 0 ? frames / engineSeconds : 0;
    state.counters["bare_fps"] = bareSeconds > 0 ? frames / bareSeconds : 0;
    // Above 1 the engine is slower: 3 ms against 2 ms a frame gives 1.5.
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
}

// The demo's files are read where they are, as the player reads them from its folder.
class InFolder {
public:
    // The old folder is stored before the change. The working folder belongs to the whole process,
    // so relative paths elsewhere are affected while this object lives.
    explicit InFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder()
    {
        // The error code form does not throw, as a destructor must not.
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

private:
    std::filesystem::path m_previous;
};

// Works only while an InFolder points at the demo's folder, since the file names are relative. The
// rosette passes through five modifiers: billboard, render texture, plasma, second render texture,
// prism.
void BuildAuroraPart(Engine& engine)
{
    auto& sky = engine.Make<CBillBoardModifier>();
    Set(sky, "Filename", "bg.jpg");
    Set(sky, "Enable Alphablending", "false");
    auto& rosette = engine.Make<CBillBoardModifier>();
    Set(rosette, "Filename", "rosette.png");
    Set(rosette, "X-Scale", "0.6");
    Set(rosette, "Y-Scale", "0.8");
    Set(rosette, "Enable Alphablending", "false");
    Set(rosette, "Alpha", "0.8");
    auto& picture = engine.Make<CRenderTextureModifier>();
    Set(picture, "Width", "512");
    Set(picture, "Height", "512");
    Set(picture, "Name", "rosette");
    picture.SetInput(0, rosette.GetOutput(0));
    auto& warp = engine.Make<CPlasmaModifier>();
    warp.SetInput(0, picture.GetOutput(0));
    Set(warp, "Type", "Twirl");
    Set(warp, "Dimesion(costly!)", "31x31");
    Set(warp, "Amplitude", "0.7");
    Set(warp, "Frequency", "1.5708");
    Set(warp, "Alpha Enable", "false");
    auto& warped = engine.Make<CRenderTextureModifier>();
    Set(warped, "Width", "512");
    Set(warped, "Height", "512");
    Set(warped, "Name", "rosette-warped");
    warped.SetInput(0, warp.GetOutput(0));
    auto& prism = engine.Make<CEffectPostProcessingModifier>();
    prism.SetInput(0, warped.GetOutput(0));
    Set(prism, "Filename", "prism.fx");
    // Has no input connected, so it works on what is on the screen when its turn comes: the sky
    // alone.
    auto& glow = engine.Make<CGlareModifier>();
    Set(glow, "Num Passes", "3");
    Set(glow, "Glare Intensity", "0.35");
    Set(glow, "Subtract Col", "4287664272"); // 0xFF909090
    Set(glow, "Left/Right sampling modifier", "1");
    Set(glow, "Up/Down sampling modifier", "1");
    auto& vignette = engine.Make<CBillBoardModifier>();
    Set(vignette, "Filename", "vignette.png");
    // In the order of the demo's slots: the rosette comes after the glow and the vignette.
    engine.order = {&sky, &glow, &vignette, &prism, &warped, &warp, &picture, &rosette};
}

// Argument: 1 records every frame.
void BM_AuroraEffectPart(benchmark::State& state)
{
    const bool capture = state.range(0) != 0;
    state.SetLabel(capture ? "with capture" : "without capture");
    // Declared before the engine, so the folder is restored only after the engine is gone.
    InFolder folder(SourceFile("examples/aurora"));
    Engine engine;
    if (!engine.Start()) {
        state.SkipWithError("no device");
        return;
    }
    BuildAuroraPart(engine);
    std::string pattern = (std::filesystem::temp_directory_path() / "pallomir-effects-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path scratch = pattern;
    std::unique_ptr<quarn::VideoCapture> recording;
    if (capture) {
        quarn::VideoCaptureSettings settings;
        settings.path = (scratch / "part.avi").string();
        settings.compressor = "none";
        settings.width = kWidth;
        settings.height = kHeight;
        std::string error;
        // Recorded without an audio source.
        recording = quarn::VideoCapture::Create(settings, nullptr, &error);
        if (!recording) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    std::vector<std::uint8_t> pixels;
    int frame = 0;
    const auto draw = [&] {
        // Demo time: 16 s to 22 s, over and over.
        const int time = 16000 + (frame++ % 360) * 1000 / 60;
        quarn::Core& core = quarn::Core::Instance();
        core.TQBeginRender(true);
        for (IEntity* entity : engine.order)
            entity->Update(&time);
        core.TQEndRender(false, nullptr);
        if (recording) {
            // Read after the frame has ended and passed straight on, so the capture run pays for
            // both the read-back and the writing.
            core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, pixels);
            recording->CaptureFrame(pixels.data(), kWidth, kHeight, kWidth * 4,
                                    quarn::CapturePixelFormat::BGRA32);
        }
        glFinish();
    };
    // One frame before the timing starts, so first-time loading does not count. With capture it is
    // recorded too.
    draw();
    for (auto _ : state)
        draw();
    // Divides the frames by the elapsed time, which is wall-clock time because of UseRealTime.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Closes the file before its folder is removed. This happens after the loop, so finishing the
    // file is not part of the frame rate.
    recording.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

BENCHMARK(BM_AuroraEffectPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// One run for each of the eight cases.
BENCHMARK(BM_EffectOverBareGl)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each particle kind drawn on the offscreen device at two times, as point sprites and as
// camera-facing quads, behind and in front of an opaque bar that the Z test hides them
// behind (or not); pictures against tests/golden/particles_*.png.
#include "ShaderScene.h"

#include "GfxTestSupport.h"
#include "engine/particles/PSysBasic.h"
#include "engine/particles/PSysRain.h"
#include "engine/particles/PSysSmoke.h"
#include "engine/particles/PSysSparks.h"
#include "engine/particles/PSysSplash.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;

namespace {

// Side of the square target in pixels. The device, the viewport and the golden comparison share
// it, so changing it means new pictures.
constexpr std::uint32_t kSize = 64;
// A power of two, so the repeated additions in RunTo are exact and the last step lands on 0.5 or
// 1.5 itself.
constexpr float kStep = 1.0f / 32.0f;

// One bar vertex, 16 bytes: the declaration built in SetUp reads the position at offset 0 and the
// colour at offset 12, so the two must change together.
struct ColouredVertex {
    float x, y, z;
    std::uint32_t color;
};

class ParticleGoldenGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before TQInit, because Mesa reads the variable when the GL driver is loaded.
        // Software rendering keeps the pictures independent of the machine's graphics card.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(core.TQInit(nullptr, OffscreenParameters(kSize, kSize, quarn::TQFMT_A8R8G8B8)),
                  quarn::S_OK);
        core.TQSetDefaultStates();
        quarn::TextureManager::Instance();
        RegisterTestTextures();
        core.SetClearColor(0xFF101820u);
        // The camera sits on the negative z side looking towards +z, so particles with z below 0
        // are nearer than the bar and those above 0 lie behind it.
        const float eye[3] = {0.0f, 1.0f, -6.0f}, origin[3] = {0, 0, 0};
        core.TQSetView(LookAtLH(eye, origin));
        core.TQSetProjection(PerspectiveFovLH(0.9f, 1.0f, 0.5f, 20.0f));
        // An opaque grey bar across the left half in the plane z = 0.
        const std::uint32_t grey = 0xFF606060u;
        // Two triangles from x = -3 to -0.5. At the origin the view reaches about 2.9 units to
        // each side, so the middle and the right stay open and show particles with nothing in
        // front.
        const ColouredVertex bar[6] = {{-3, -3, 0, grey},    {-3, 3, 0, grey}, {-0.5f, -3, 0, grey},
                                       {-0.5f, -3, 0, grey}, {-3, 3, 0, grey}, {-0.5f, 3, 0, grey}};
        gfx::Device& device = *core.GetDevice();
        m_bar = device.CreateVertexBuffer(sizeof bar, gfx::USAGE_WRITEONLY, 0, gfx::POOL_DEFAULT);
        void* data = nullptr;
        // A failed ASSERT leaves SetUp at once; gtest skips the test body but still runs TearDown,
        // which may then find m_bar or m_declaration null.
        ASSERT_TRUE(gfx::Succeeded(m_bar->Lock(0, sizeof bar, &data, 0)));
        std::memcpy(data, bar, sizeof bar);
        m_bar->Unlock();
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
            {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
            gfx::kDeclEnd,
        };
        m_declaration = device.CreateVertexDeclaration(elements);
    }
    void TearDown() override
    {
        // The order matters: the core drops its reference before the buffer is freed, and the
        // buffer, declaration and textures go before the core shuts down.
        core.TQForgetBuffer(m_bar.get());
        m_bar.reset();
        m_declaration.reset();
        quarn::TextureManager::Release();
        core.TQShutdown();
    }

    // Draws the bar unlit, untextured and opaque with depth writes on, so that its depth is there
    // for the particles' Z test.
    void DrawBar()
    {
        core.TQSetWorld(gfx::Matrix::Identity());
        core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_TRUE);
        core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
        core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        core.TQSetRenderState(gfx::RS_LIGHTING, 0);
        core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        core.TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        core.TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
        core.TQSetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
        core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_DIFFUSE);
        core.TQSetTexture(0, nullptr);
        core.TQSetStreamSource(0, m_bar.get(), sizeof(ColouredVertex));
        core.TQSetVertexDeclaration(m_declaration.get());
        // The draw below goes straight to the device, past the core, so the states set through the
        // core are flushed first.
        core.TQFlushStates();
        core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLELIST, 0, 2);
    }

    // Renders one picture and returns its RGBA pixels. Default states are set again each time so
    // that one frame's settings don't leak into the next, and the bar precedes the particles
    // because they are tested against its depth.
    std::vector<std::uint8_t> Frame(quarn::ParticleSystem& system)
    {
        core.TQSetDefaultStates();
        core.TQSetViewport(false, 0, 0, int(kSize), int(kSize));
        core.TQBeginRender(true);
        DrawBar();
        system.Draw(0.0f);
        core.TQSetVertexDeclaration(nullptr);
        core.TQEndRender(false, nullptr);
        std::vector<std::uint8_t> rgba;
        // An EXPECT because ASSERT can't be used in a function that returns a value; after a
        // failed read the caller still compares whatever is in the vector.
        EXPECT_GE(core.TQReadBackBuffer(gfx::ReadbackFormat::Rgba, rgba), 0);
        return rgba;
    }

    quarn::Core& core = quarn::Core::Instance();
    std::unique_ptr<gfx::VertexBuffer> m_bar;
    std::unique_ptr<gfx::VertexDeclaration> m_declaration;
};

// The settings every kind starts from: warm colours fading to a transparent blue.
void Common(quarn::ParticleSystem& s)
{
    // A fixed seed makes the random draws, and so the pictures, repeatable. The factories call
    // Common first and then override single settings, so moving the call down would undo their
    // changes.
    s.Seed(11);
    s.settings.colorMin = {1.0f, 0.5f, 0.1f, 1.0f};
    s.settings.colorMax = {1.0f, 0.9f, 0.4f, 1.0f};
    s.settings.colorAtDeath = {0.2f, 0.3f, 1.0f, 0.0f};
    // A fraction of the life span: a particle that lives 1.5 s keeps its birth colour until 0.6 s
    // and then fades.
    s.settings.fadeStart = 0.4f;
    s.settings.size = 0.5f;
    s.settings.lifeMin = 1.0f, s.settings.lifeMax = 1.5f;
}

std::unique_ptr<quarn::ParticleSystem> Basic()
{
    auto s = std::make_unique<quarn::PSysBasic>(400);
    Common(*s);
    s->settings.emissionRate = 60.0f;
    s->settings.spawnMin = {-0.2f, -1.5f, -0.2f}, s->settings.spawnMax = {0.2f, -1.5f, 0.2f};
    s->settings.directionMin = {-1.0f, 2.5f, -1.0f}, s->settings.directionMax = {1.0f, 3.5f, 1.0f};
    s->settings.gravity = 3.0f, s->settings.gravityOn = true;
    return s;
}

// The fall of 4.5 units at 6 units a second takes 0.75 s, so the picture at 0.5 s has drops still
// in the air and the one at 1.5 s can show splashes too.
std::unique_ptr<quarn::ParticleSystem> Rain()
{
    auto s = std::make_unique<quarn::PSysRain>(400);
    Common(*s);
    s->settings.emissionRate = 80.0f;
    s->settings.colorMin = s->settings.colorMax = {0.7f, 0.8f, 1.0f, 0.9f};
    s->radiusFrom = 0.0f, s->radiusTo = 2.5f;
    s->emissionHeight = 3.0f, s->groundHeight = -1.5f, s->speed = 6.0f;
    s->trailLength = 0.6f, s->widthStart = 0.02f, s->widthEnd = 0.08f;
    s->ConfigureSplashes(0.2f, 0.9f);
    return s;
}

std::unique_ptr<quarn::ParticleSystem> Splash()
{
    auto s = std::make_unique<quarn::PSysSplash>(400);
    Common(*s);
    s->settings.emissionRate = 40.0f;
    s->settings.size = 0.1f;
    s->endSize = 0.8f, s->emissionRadius = 2.0f, s->planeHeight = -1.0f;
    return s;
}

std::unique_ptr<quarn::ParticleSystem> Sparks()
{
    auto s = std::make_unique<quarn::PSysSparks>(400);
    Common(*s);
    // Counts sparks, not particles: 3 a second with 30 particles each make 90 particles a second,
    // which the pool of 400 holds over the 1.5 s run.
    s->settings.emissionRate = 3.0f;
    s->settings.spawnMin = {-1.5f, 0.0f, -0.5f}, s->settings.spawnMax = {1.5f, 1.0f, 0.5f};
    s->particlesPerSpark = 30;
    s->settings.size = 0.3f;
    return s;
}

std::unique_ptr<quarn::ParticleSystem> Smoke()
{
    auto s = std::make_unique<quarn::PSysSmoke>(400);
    Common(*s);
    s->settings.emissionRate = 120.0f;
    s->settings.lifeMin = 3.0f, s->settings.lifeMax = 4.0f;
    s->settings.spawnMin = {-0.3f, -2.0f, -0.3f}, s->settings.spawnMax = {0.3f, -2.0f, 0.3f};
    // A ring of target points the smoke gathers on.
    quarn::VPosTarget ring;
    // 24 points on a circle of radius 1.5 around (0, 0.5, 0.5); k = 6 gives about (0, 2, 0.5).
    // With z = 0.5 the ring lies behind the bar, which hides part of its left side.
    for (int k = 0; k < 24; ++k) {
        const float a = float(k) * 6.2831853f / 24.0f;
        ring.push_back({1.5f * std::cos(a), 0.5f + 1.5f * std::sin(a), 0.5f});
    }
    s->SetTargets({ring});
    s->speed = 1.5f, s->turbulence = 0.8f;
    return s;
}

// Steps from time 0 up to and including the given second: 0.5 takes 17 updates, the first of which
// only starts the clock. A second call moves the time back to 0, which restarts the system, so the
// late picture shows 1.5 s of simulation and not 2 s.
void RunTo(quarn::ParticleSystem& system, float seconds)
{
    for (float t = 0.0f; t <= seconds; t += kStep)
        system.Update(t);
}

TEST_F(ParticleGoldenGlTest, EachKindAtTwoTimesAsSpritesAndQuads)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<quarn::ParticleSystem>()> make;
        bool sprites;
    } kinds[] = {
        {"basic", Basic, true},   {"rain", Rain, true},   {"splash", Splash, false},
        {"sparks", Sparks, true}, {"smoke", Smoke, true},
    };
    for (const auto& kind : kinds) {
        for (int mode : {quarn::ParticleSystem::POINT_SPRITES, quarn::ParticleSystem::QUADS}) {
            if (mode == quarn::ParticleSystem::POINT_SPRITES && !kind.sprites) continue;
            // A new system for each mode starts again from the same seed, so sprites and quads are
            // drawn from the same simulation.
            const std::unique_ptr<quarn::ParticleSystem> system = kind.make();
            system->SetDrawMode(mode);
            for (float seconds : {0.5f, 1.5f}) {
                RunTo(*system, seconds);
                const std::string name = std::string("particles_") + kind.name +
                                         (mode == quarn::ParticleSystem::QUADS ? "_quads_" : "_sprites_") +
                                         (seconds < 1.0f ? "early" : "late");
                std::string message;
                EXPECT_TRUE(gfx::test::MatchesGolden(name, kSize, kSize, Frame(*system), 3, &message))
                    << message;
                // Read after Frame, since the count belongs to the last draw. It catches a picture
                // that matches only because both it and the golden show the bare bar.
                EXPECT_GT(system->GetLastVertexCount(), 0u) << name;
            }
        }
    }
}

TEST_F(ParticleGoldenGlTest, WithoutZTestParticlesShowInFrontOfTheBar)
{
    for (int mode : {quarn::ParticleSystem::POINT_SPRITES, quarn::ParticleSystem::QUADS}) {
        const std::unique_ptr<quarn::ParticleSystem> system = Basic();
        system->SetDrawMode(mode);
        // The bar is still drawn first with its depth, so particles behind it appear in the
        // picture only if the setting really turns the test off.
        system->settings.zTest = false;
        RunTo(*system, 1.5f);
        const std::string name = std::string("particles_basic_") +
                                 (mode == quarn::ParticleSystem::QUADS ? "quads" : "sprites") + "_noz";
        std::string message;
        EXPECT_TRUE(gfx::test::MatchesGolden(name, kSize, kSize, Frame(*system), 3, &message)) << message;
    }
}

TEST_F(ParticleGoldenGlTest, OneBufferUpdateHoldsEveryLiveParticle)
{
    const std::unique_ptr<quarn::ParticleSystem> system = Basic();
    RunTo(*system, 1.0f);
    // Drawn only to set the vertex count; the pixels are dropped. 60 a second for 1 s gives 60
    // particles, none old enough to die, hence 60 vertices as sprites and 360 as quads of two
    // triangles.
    Frame(*system);
    EXPECT_EQ(system->GetLastVertexCount(), system->GetCount());
    system->SetDrawMode(quarn::ParticleSystem::QUADS);
    Frame(*system);
    EXPECT_EQ(system->GetLastVertexCount(), 6 * system->GetCount());
}

} // namespace

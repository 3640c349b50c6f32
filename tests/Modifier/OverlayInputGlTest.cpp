// An overlay showing the picture of another overlay through a render texture, and what
// the input slot refuses.
#include "Data/Exceptions/CTQException.h"
#include "GfxTestSupport.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "OverlayScene.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Overlay.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace pallomir::test;

namespace {

constexpr std::uint32_t kBackground = 0xFF000000u;
constexpr std::uint32_t kTargetClear = 0xFF800080u;

// A: the quadrant picture at half width; "chain": a 64x64 render texture cleared in purple;
// B: an overlay showing what comes through its input.
struct Chain {
    OverlayScene scene{64, 48, 1.6f, kBackground};
    CBillBoardModifier a{nullptr};
    CRenderTextureModifier target{nullptr};
    CBillBoardModifier b{nullptr};

    Chain()
    {
        WritePng("quad.png", Quadrants(16));
        SetParameter(a, "Filename", "quad.png");
        SetParameter(a, "X-Scale", "0.5");
        SetParameter(target, "Width", "64");
        SetParameter(target, "Height", "64");
        SetParameter(target, "Clear-Color", std::to_string(kTargetClear).c_str());
        SetParameter(target, "Name", "chain");
    }
    // Consumers are updated before their providers, as a complex orders them.
    Picture Frame() { return scene.Frame({&b, &target, &a}); }
};

TEST(OverlayInput, ShowsAnotherOverlayThroughARenderTexture)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    chain.target.SetInput(0, chain.a.GetOutput(0));
    chain.b.SetInput(0, chain.target.GetOutput(0));
    EXPECT_TRUE(chain.a.renderedByConsumer);
    EXPECT_TRUE(chain.target.renderedByConsumer);
    EXPECT_EQ(chain.a.GetOutputTarget(), &chain.target.GetRenderTarget());
    EXPECT_EQ(chain.b.GetOverlay().GetTextureName().Str(), "chain");

    const Picture picture = chain.Frame();
    // The target's picture fills the screen: A's half-width quadrants between purple bands.
    const std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, white = 0xFFFFFFFFu;
    for (const auto& [x, y, color] :
         {std::tuple{6u, 24u, kTargetClear}, std::tuple{24u, 12u, red}, std::tuple{40u, 12u, green},
          std::tuple{40u, 36u, white}, std::tuple{58u, 24u, kTargetClear}})
        EXPECT_LE(Distance(picture.At(x, y), color), 3)
            << x << "," << y << ": " << std::hex << picture.At(x, y);
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("overlay_input_chain", picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

// A connected straight to B; the render texture only gives A its output target. B shows
// that target, also when A got it after B was connected.
TEST(OverlayInput, ShowsTheTargetItsInputDrawsInto)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    chain.b.SetInput(0, chain.a.GetOutput(0));
    chain.target.SetInput(0, chain.a.GetOutput(0));
    const Picture picture = chain.Frame();
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("overlay_input_chain", picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

TEST(OverlayInput, WithoutHandleInputTheConsumerDrawsNothingAndTheInputDrawsItself)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    chain.target.SetInput(0, chain.a.GetOutput(0));
    chain.b.SetInput(0, chain.target.GetOutput(0));
    SetParameter(chain.b, "Handle Input", "false");
    EXPECT_FALSE(chain.target.renderedByConsumer);
    EXPECT_TRUE(chain.a.renderedByConsumer);
    const Picture picture = chain.Frame();
    // The render texture drew A into its target on its own; nothing reached the screen.
    for (std::uint32_t c : picture.texels)
        ASSERT_EQ(c, kBackground);

    // Disconnecting lets both draw on their own again: A goes back to the screen.
    chain.b.SetInput(0, nullptr);
    chain.target.SetInput(0, nullptr);
    EXPECT_FALSE(chain.a.renderedByConsumer);
    EXPECT_EQ(chain.a.GetOutputTarget(), nullptr);
    EXPECT_TRUE(chain.b.GetOverlay().GetTextureName().IsEmpty());
    // B, with no picture left, is a plain white quad; A draws over it at half width.
    const Picture alone = chain.Frame();
    EXPECT_LE(Distance(alone.At(24, 12), 0xFFFF0000u), 3);
    EXPECT_EQ(alone.At(4, 24), 0xFFFFFFFFu);
}

// A texture that claims to be a cube.
class FakeCube : public quarn::ITexture {
public:
    explicit FakeCube(const char* name) : ITexture(name) { m_byCube = 1; }
    bool Load() override { return true; }
};

TEST(OverlayInput, RefusesACubeTextureAndKeepsTheSlotAsItWas)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    quarn::GetTextureManager()->RegisterRessource(std::make_unique<FakeCube>("chain"), true);
    EXPECT_EQ(Failure([&] { chain.b.SetInput(0, chain.target.GetOutput(0)); }),
              "Can't set a cube texture as billboard texture...");
    EXPECT_EQ(chain.b.GetInput(0), nullptr);
    EXPECT_FALSE(chain.target.renderedByConsumer);
}

} // namespace

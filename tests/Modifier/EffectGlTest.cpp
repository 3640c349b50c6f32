// The post-processing effects drawn on the offscreen device: each at its defaults and at the
// settings that change its picture most, fed by a render texture or by what was drawn so
// far, alone and in chains; compared with tests/golden and probed where a formula predicts
// the picture.
#include "EffectScene.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CBlurModifier.h"
#include "Modifier/CFeedbackModifier.h"
#include "Modifier/CGlareModifier.h"
#include "Modifier/CHWBlurModifier.h"
#include "Modifier/CPlasmaModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "engine/core/Core.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pallomir::test;
using Tolvark::DemoSys::IEntity;

namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 48;

// Picture A (the quadrants, or another picture) drawn into a render texture of the screen's
// size, which feeds the effect under test.
struct Chain {
    EffectScene scene{kWidth, kHeight};
    CBillBoardModifier picture{nullptr};
    CRenderTextureModifier texture{nullptr};

    explicit Chain(const char* file = "quad.png")
    {
        if (std::string(file) == "quad.png") WritePng(file, Quadrants(16));
        SetParameter(picture, "Filename", file);
        SetParameter(texture, "Width", std::to_string(kWidth).c_str());
        SetParameter(texture, "Height", std::to_string(kHeight).c_str());
        SetParameter(texture, "Name", "source");
        texture.SetInput(0, picture.GetOutput(0));
    }
    void Feed(Tolvark::DemoSys::IModifier& effect) { effect.SetInput(0, texture.GetOutput(0)); }
    // Consumers before their providers, as a complex orders them.
    Picture Frame(IEntity& effect, int timeMs = 0)
    {
        return scene.Frame({&effect, &texture, &picture}, timeMs);
    }
    // The picture drawn straight to the screen, as without the render texture.
    Picture Plain()
    {
        quarn::RenderTarget* target = picture.GetOutputTarget();
        const bool consumed = picture.renderedByConsumer;
        picture.renderedByConsumer = false;
        picture.SetOutputTarget(nullptr);
        const Picture plain = scene.Frame({&picture});
        picture.SetOutputTarget(target);
        picture.renderedByConsumer = consumed;
        return plain;
    }
};

// The largest colour distance between two pictures inside a margin. Alpha is left out:
// blended effects leave the back buffer's alpha as their blending makes it, and the screen
// never shows it.
int Largest(const Picture& a, const Picture& b, std::uint32_t margin)
{
    int largest = 0;
    for (std::uint32_t y = margin; y + margin < a.height; ++y)
        for (std::uint32_t x = margin; x + margin < a.width; ++x)
            largest = std::max(largest, Distance(a.At(x, y) | 0xFF000000u, b.At(x, y) | 0xFF000000u));
    return largest;
}

int Green(std::uint32_t argb)
{
    return int(argb >> 8 & 0xFF);
}

// The blur of a one-texel white column, cleared straight into the back buffer.
Picture BlurredColumn(CHWBlurModifier& blur, std::uint32_t size, std::uint32_t column)
{
    quarn::Core& core = quarn::Core::Instance();
    core.TQBeginRender(true);
    const pallomir::gfx::Rect rect{std::int32_t(column), 0, std::int32_t(column + 1), std::int32_t(size)};
    core.GetDevice()->Clear(1, &rect, pallomir::gfx::CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    core.TQEndRender(false, nullptr);
    core.TQBeginRender(false);
    const int time = 0;
    blur.Update(&time);
    core.TQEndRender(false, nullptr);
    std::vector<std::uint8_t> bgra;
    core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, bgra);
    Picture picture{size, size, std::vector<std::uint32_t>(size * size)};
    for (std::size_t i = 0; i < picture.texels.size(); ++i)
        picture.texels[i] = std::uint32_t(bgra[i * 4]) | std::uint32_t(bgra[i * 4 + 1]) << 8 |
                            std::uint32_t(bgra[i * 4 + 2]) << 16 | std::uint32_t(bgra[i * 4 + 3]) << 24;
    return picture;
}

// A one-texel column blurred by n passes: each pass sums a quarter of the texels 1 and 2 to
// either side, so after n passes the light reaches exactly 2n texels to each side; the
// composite samples at texel corners (the device's pixel-centre convention) and so averages
// each texel with its left neighbour.
std::vector<double> PredictedColumn(int passes, int width, int column)
{
    std::vector<double> row(std::size_t(width), 0.0);
    row[std::size_t(column)] = 1.0;
    for (int p = 0; p < passes; ++p) {
        std::vector<double> next(row.size(), 0.0);
        for (int x = 2; x + 2 < width; ++x)
            next[std::size_t(x)] = 0.25 * (row[std::size_t(x - 1)] + row[std::size_t(x - 2)] +
                                           row[std::size_t(x + 1)] + row[std::size_t(x + 2)]);
        row = next;
    }
    std::vector<double> shown(row.size(), 0.0);
    for (int x = 1; x < width; ++x)
        shown[std::size_t(x)] = 0.5 * (row[std::size_t(x - 1)] + row[std::size_t(x)]);
    return shown;
}

TEST(ConvolutionBlur, AOneTexelColumnSpreadsByTwoTexelsAPass)
{
    constexpr std::uint32_t kSize = 256, kColumn = 128;
    EffectScene scene(kSize, kSize);
    ASSERT_TRUE(scene.Started());
    ASSERT_EQ(quarn::Core::Instance().GetViewport().width, kSize);
    ASSERT_EQ(quarn::Core::Instance().GetViewport().height, kSize);
    // A blur of its own for each count: effects that go and come must not find the
    // bindings of those gone before.
    for (int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        CHWBlurModifier blur(nullptr);
        SetParameter(blur, "Num Passes", std::to_string(n).c_str());
        const Picture out = BlurredColumn(blur, kSize, kColumn);
        const std::vector<double> predicted = PredictedColumn(n, int(kSize), int(kColumn));
        const std::uint32_t reach = std::uint32_t(2 * n);
        for (std::uint32_t y : {8u, kSize / 2, kSize - 9}) {
            for (std::uint32_t x = kColumn - reach - 4; x <= kColumn + reach + 5; ++x)
                EXPECT_NEAR(Green(out.At(x, y)), 255.0 * predicted[x], 2.0) << x << "," << y;
            EXPECT_GT(Green(out.At(kColumn - reach, y)), 0);
            EXPECT_GT(Green(out.At(kColumn + reach + 1, y)), 0);
            EXPECT_EQ(Green(out.At(kColumn - reach - 1, y)), 0);
            EXPECT_EQ(Green(out.At(kColumn + reach + 2, y)), 0);
        }
    }
}

TEST(ConvolutionBlur, DrawsItsGoldenPicturesFromTheBackBufferAndFromARenderTexture)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    {
        // Without an input the blur works on what the picture drew on the screen.
        chain.texture.SetInput(0, nullptr);
        CHWBlurModifier blur(nullptr);
        ExpectGolden("effect_blur_grabbed", chain.scene.Frame({&chain.picture, &blur}));
        chain.texture.SetInput(0, chain.picture.GetOutput(0));
    }
    {
        CHWBlurModifier blur(nullptr);
        chain.Feed(blur);
        SetParameter(blur, "Num Passes", "2");
        SetParameter(blur, "Shader", "Pixel shader 2.0");
        ExpectGolden("effect_blur_ps20_texture", chain.Frame(blur));
    }
}

TEST(ConvolutionBlur, NoPassesCompositeTheSourceUnchanged)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    CHWBlurModifier blur(nullptr);
    chain.Feed(blur);
    SetParameter(blur, "Num Passes", "0");
    const Picture out = chain.Frame(blur);
    // Away from the quadrant borders, which the composite's texel corners soften.
    const Picture plain = chain.Plain();
    for (const auto& [x, y] :
         {std::pair{8u, 8u}, std::pair{50u, 8u}, std::pair{8u, 40u}, std::pair{50u, 40u}})
        EXPECT_LE(Distance(out.At(x, y), plain.At(x, y)), 3) << x << "," << y;
}

TEST(Glare, AddsTheGlowOfTheBrightPartsOntoThePicture)
{
    EffectScene scene(kWidth, kHeight);
    ASSERT_TRUE(scene.Started());
    WritePng("bright.png", BrightSquare(32));
    CBillBoardModifier picture(nullptr);
    SetParameter(picture, "Filename", "bright.png");
    const Picture plain = scene.Frame({&picture});
    CGlareModifier glare(nullptr);
    SetParameter(glare, "Num Passes", "3");
    SetParameter(glare, "Left/Right sampling modifier", "1");
    const Picture glowing = scene.Frame({&picture, &glare});
    // Added light only: nothing gets darker, the dark surroundings of the square get brighter.
    EXPECT_GT(Green(glowing.At(kWidth / 2 - 14, kHeight / 2)), Green(plain.At(kWidth / 2 - 14, kHeight / 2)));
    ExpectGolden("effect_glare", glowing);

    // Subtracting a light grey keeps only the brightest parts' glow.
    SetParameter(glare, "Subtract Col", "4290822336"); // 0xFFC0C0C0
    SetParameter(glare, "Glare Intensity", "0");
    const Picture subtracted = scene.Frame({&picture, &glare});
    EXPECT_LT(Green(subtracted.At(4, 4)), Green(glowing.At(4, 4)));
    ExpectGolden("effect_glare_subtract", subtracted);
}

TEST(DirectionalBlur, DrawsEachTypeOverItsRenderTexture)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    const char* types[][2] = {{"Radial", "effect_dirblur_radial"},
                              {"Vertical", "effect_dirblur_vertical"},
                              {"Horizontal", "effect_dirblur_horizontal"},
                              {"Reflexive Radial", "effect_dirblur_reflexive"}};
    for (const auto& [type, golden] : types) {
        SCOPED_TRACE(type);
        CBlurModifier blur(nullptr);
        chain.Feed(blur);
        SetParameter(blur, "Type", type);
        SetParameter(blur, "Step", "0.02");
        SetParameter(blur, "Number of passes", "10");
        ExpectGolden(golden, chain.Frame(blur));
    }
}

TEST(DirectionalBlur, StepZeroShowsTheInputAndDisabledDrawsTheInputItself)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    const Picture plain = chain.Plain();
    CBlurModifier blur(nullptr);
    chain.Feed(blur);
    SetParameter(blur, "Step", "0");
    EXPECT_LE(Largest(chain.Frame(blur), plain, 0), 3);

    SetParameter(blur, "Step", "0.05");
    SetParameter(blur, "Enabled", "false");
    EXPECT_LE(Largest(chain.Frame(blur), plain, 0), 0);
}

// A small square moving right a few pixels a frame leaves a fading trail behind it.
TEST(Feedback, LeavesATrailAfterSeveralFramesAndNoneOnTheFirst)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    SetParameter(chain.picture, "X-Scale", "0.25");
    SetParameter(chain.picture, "Y-Scale", "0.25");
    SetParameter(chain.picture, "X-Pos", "-0.3");
    const Picture plain = chain.Plain();
    CFeedbackModifier feedback(nullptr);
    chain.Feed(feedback);
    SetParameter(feedback, "Alpha step", "0.8");
    EXPECT_LE(Largest(chain.Frame(feedback), plain, 0), 3);
    Picture last;
    for (int frame = 1; frame <= 4; ++frame) {
        SetParameter(chain.picture, "X-Pos", std::to_string(-0.3 + 0.1 * frame).c_str());
        last = chain.Frame(feedback, frame * 40);
    }
    ExpectGolden("effect_feedback_trail", last);
    SetParameter(feedback, "Zoom enabled", "true");
    SetParameter(feedback, "Zoom step", "0.05");
    for (int frame = 5; frame <= 7; ++frame)
        last = chain.Frame(feedback, frame * 40);
    ExpectGolden("effect_feedback_zoom", last);
}

TEST(Plasma, WithoutAmplitudeShowsItsInputAndDistortsItOtherwise)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    const Picture plain = chain.Plain();
    CPlasmaModifier plasma(nullptr);
    chain.Feed(plasma);
    SetParameter(plasma, "Amplitude", "0");
    // Each vertex samples its own place in whole cells (64 / 10 pixels rounded down), so the
    // picture is the input, a little stretched: the quadrants keep their colours.
    const Picture still = chain.Frame(plasma, 1500);
    for (const auto& [x, y] :
         {std::pair{12u, 12u}, std::pair{48u, 12u}, std::pair{12u, 36u}, std::pair{48u, 36u}})
        EXPECT_LE(Distance(still.At(x, y) | 0xFF000000u, plain.At(x, y) | 0xFF000000u), 3) << x << "," << y;

    SetParameter(plasma, "Amplitude", "5");
    ExpectGolden("effect_plasma_default", chain.Frame(plasma, 1000));
    SetParameter(plasma, "Type", "Twirl");
    SetParameter(plasma, "Amplitude", "0.5");
    SetParameter(plasma, "Frequency", "1");
    SetParameter(plasma, "Dimesion(costly!)", "21x21");
    ExpectGolden("effect_plasma_twirl", chain.Frame(plasma, 1000));
    SetParameter(plasma, "Type", "Sine");
    SetParameter(plasma, "Amplitude", "0.05");
    SetParameter(plasma, "U-Addressing", "Wrap");
    SetParameter(plasma, "V-Addressing", "Wrap");
    ExpectGolden("effect_plasma_sine", chain.Frame(plasma, 1000));
}

TEST(RenderTexture, RenamingAndResizingKeepItsConsumersWorking)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    CPlasmaModifier plasma(nullptr);
    chain.Feed(plasma);
    SetParameter(plasma, "Amplitude", "0");
    const Picture before = chain.Frame(plasma);
    quarn::RenderTarget& target = chain.texture.GetRenderTarget();
    const int slot = target.GetSlot();
    SetParameter(chain.texture, "Name", "renamed");
    EXPECT_EQ(target.GetName().Str(), "renamed");
    EXPECT_EQ(target.GetSlot(), slot);
    quarn::TextureManager& textures = quarn::TextureManager::Instance();
    EXPECT_FALSE(textures.HasRessource("source"));
    EXPECT_TRUE(textures.HasRessource("renamed"));
    EXPECT_LE(Largest(chain.Frame(plasma), before, 0), 0);

    SetParameter(chain.texture, "Width", "32");
    EXPECT_EQ(target.GetWidth(), 32u);
    EXPECT_TRUE(textures.HasRessource("renamed"));
    // Half the width, stretched back over the screen: the same quadrants.
    const Picture resized = chain.Frame(plasma);
    for (const auto& [x, y] :
         {std::pair{12u, 12u}, std::pair{48u, 12u}, std::pair{12u, 36u}, std::pair{48u, 36u}})
        EXPECT_LE(Distance(resized.At(x, y), before.At(x, y)), 3) << x << "," << y;
}

// picture -> render texture -> directional blur -> render texture -> overlay at half size,
// and picture -> render texture -> feedback -> render texture -> plasma.
TEST(EffectChains, RenderTextureEffectOverlayAndEffectEffect)
{
    Chain chain;
    ASSERT_TRUE(chain.scene.Started());
    {
        CBlurModifier blur(nullptr);
        chain.Feed(blur);
        SetParameter(blur, "Step", "0.02");
        CRenderTextureModifier second(nullptr);
        SetParameter(second, "Width", std::to_string(kWidth).c_str());
        SetParameter(second, "Height", std::to_string(kHeight).c_str());
        SetParameter(second, "Name", "blurred");
        second.SetInput(0, blur.GetOutput(0));
        CBillBoardModifier shown(nullptr);
        shown.SetInput(0, second.GetOutput(0));
        SetParameter(shown, "X-Scale", "0.5");
        SetParameter(shown, "Y-Scale", "0.5");
        ExpectGolden("effect_chain_overlay",
                     chain.scene.Frame({&shown, &second, &blur, &chain.texture, &chain.picture}));
    }
    {
        CFeedbackModifier feedback(nullptr);
        chain.Feed(feedback);
        CRenderTextureModifier second(nullptr);
        SetParameter(second, "Width", std::to_string(kWidth).c_str());
        SetParameter(second, "Height", std::to_string(kHeight).c_str());
        SetParameter(second, "Name", "trail");
        second.SetInput(0, feedback.GetOutput(0));
        CPlasmaModifier plasma(nullptr);
        plasma.SetInput(0, second.GetOutput(0));
        SetParameter(plasma, "Type", "Spiral");
        SetParameter(plasma, "Amplitude", "0.01");
        SetParameter(plasma, "Frequency", "0");
        Picture last;
        for (int frame = 0; frame < 3; ++frame)
            last =
                chain.scene.Frame({&plasma, &second, &feedback, &chain.texture, &chain.picture}, frame * 40);
        ExpectGolden("effect_chain_effects", last);
    }
}

} // namespace

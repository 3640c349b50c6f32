// The effects driven by effect files on the offscreen device: "Effects\Post Processing" with
// test effects of tests/data/fx (techniques, tweakables, texture parameters, files that do
// not load), "Effects\Mixer" with two render textures and "Effects\Convolution Blur (ps
// 2.0)" on its built-in effect file.
#include "EffectScene.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CEffectPostProcessingModifier.h"
#include "Modifier/CHWBlur20Modifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "Modifier/MixerModifier.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectFilePostProcessor.h"
#include "engine/effects/HWBlur20.h"
#include "engine/effects/Mixer.h"
#include "engine/fx/FXMaterial.h"
#include "support/ExceptionText.h"
#include "support/RecordingPresenter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace pallomir::test;
using Tolvark::DemoSys::IEntity;

namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 48;

// The test effects beside the pictures, where the demo's files would be.
void CopyEffects()
{
    for (const char* name : {"Tint.fx", "Mix.fx", "Broken.fx", "NoInput.fx"})
        std::filesystem::copy_file(TestDataPath(std::string("fx/") + name), name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A picture drawn into a render texture of the screen's size.
struct Source {
    CBillBoardModifier picture{nullptr};
    CRenderTextureModifier texture{nullptr};

    Source(const char* file, const char* name)
    {
        SetParameter(picture, "Filename", file);
        SetParameter(texture, "Width", std::to_string(kWidth).c_str());
        SetParameter(texture, "Height", std::to_string(kHeight).c_str());
        SetParameter(texture, "Name", name);
        texture.SetInput(0, picture.GetOutput(0));
    }
};

struct Fixture {
    EffectScene scene{kWidth, kHeight};
    Fixture()
    {
        CopyEffects();
        WritePng("quad.png", Quadrants(16));
    }
    // The quadrants drawn straight to the screen.
    Picture Plain()
    {
        CBillBoardModifier picture(nullptr);
        SetParameter(picture, "Filename", "quad.png");
        return scene.Frame({&picture});
    }
};

std::uint32_t Inverted(std::uint32_t argb)
{
    return 0xFF000000u | (~argb & 0x00FFFFFFu);
}

int Channel(std::uint32_t argb, int shift)
{
    return int(argb >> shift & 0xFF);
}

const std::pair<std::uint32_t, std::uint32_t> kQuadrantProbes[] = {{8, 8}, {50, 8}, {8, 40}, {50, 40}};

std::vector<std::string> Names(const Tolvark::DemoSys::CTQParamBlock& block)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < block.GetCount(); ++i)
        names.push_back(block.GetAt(i)->GetName());
    return names;
}

const Tolvark::DemoSys::CTQGizmo& FXParameters(CEffectPostProcessingModifier& effect)
{
    return dynamic_cast<const Tolvark::DemoSys::CTQGizmo&>(*effect.GetParamByName("FX Parameters"));
}

TEST(PostProcessing, LoadingOffersTechniquesAndTweakablesButNotTheInput)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    CEffectPostProcessingModifier effect(nullptr);
    EXPECT_EQ(effect.GetParamBlock().GetByName("techniques", false), nullptr);
    SetParameter(effect, "Filename", "Tint.fx");
    ASSERT_TRUE(effect.GetProcessor().IsEffectLoaded());
    Tolvark::DemoSys::CTQParam* techniques = effect.GetParamByName("techniques");
    EXPECT_STREQ(techniques->GetObj()->GetRange(), "Invert,Tint");
    EXPECT_STREQ(techniques->GetObj()->ToString(), "Invert");
    EXPECT_EQ(Names(FXParameters(effect)),
              (std::vector<std::string>{"overlayTexture", "tint", "overlayAmount"}));
    Tolvark::DemoSys::CTQParam* overlay = effect.GetParamByName("overlayTexture");
    EXPECT_STREQ(overlay->GetObj()->GetRange(), CEffectPostProcessingModifier::kImageFilter);
    EXPECT_STREQ(effect.GetParamByName("overlayAmount")->GetObj()->GetRange(), "[0,1]");

    // Reloading keeps the technique chosen while the effect still has it.
    SetParameter(effect, "techniques", "Tint");
    EXPECT_EQ(effect.GetProcessor().GetTechniqueIndex(), 1);
    SetParameter(effect, "Filename", "Tint.fx");
    EXPECT_STREQ(effect.GetParamByName("techniques")->GetObj()->ToString(), "Tint");
    EXPECT_EQ(effect.GetProcessor().GetTechniqueIndex(), 1);
    EXPECT_EQ(FXParameters(effect).GetCount(), 3u);
    // An effect with fewer techniques falls back to the first.
    SetParameter(effect, "Filename", "Mix.fx");
    EXPECT_STREQ(effect.GetParamByName("techniques")->GetObj()->ToString(), "Mix");
    EXPECT_EQ(effect.GetProcessor().GetTechniqueIndex(), 0);
}

TEST(PostProcessing, AFileThatDoesNotLoadIsShownAndChangesNothing)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    RecordingPresenter boxes;
    Source source("quad.png", "source");
    CEffectPostProcessingModifier effect(nullptr);
    effect.SetInput(0, source.texture.GetOutput(0));
    SetParameter(effect, "Filename", "Tint.fx");
    SetParameter(effect, "techniques", "Tint");
    const Picture before = f.scene.Frame({&effect, &source.texture, &source.picture});
    ASSERT_TRUE(boxes.boxes.empty());
    for (const char* file : {"Missing.fx", "Broken.fx", "NoInput.fx"}) {
        SCOPED_TRACE(file);
        boxes.boxes.clear();
        SetParameter(effect, "Filename", file);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Effects\\Post Processing");
        if (std::string(file) == "NoInput.fx")
            EXPECT_EQ(boxes.boxes[0].body, quarn::EffectFilePostProcessor::kMissingInput);
        else
            EXPECT_NE(boxes.boxes[0].body.find(file), std::string::npos) << boxes.boxes[0].body;
        EXPECT_STREQ(effect.GetParamByName("techniques")->GetObj()->GetRange(), "Invert,Tint");
        EXPECT_EQ(FXParameters(effect).GetCount(), 3u);
        EXPECT_EQ(effect.GetProcessor().GetFXMaterial().GetFileName(), "Tint.fx");
        const Picture after = f.scene.Frame({&effect, &source.texture, &source.picture});
        EXPECT_EQ(after.texels, before.texels);
    }
    // Without an input the same effect is taken, and a render texture is then refused.
    effect.SetInput(0, nullptr);
    SetParameter(effect, "Filename", "NoInput.fx");
    EXPECT_EQ(effect.GetProcessor().GetFXMaterial().GetFileName(), "NoInput.fx");
    EXPECT_EQ(Failure([&] { effect.SetInput(0, source.texture.GetOutput(0)); }),
              quarn::EffectFilePostProcessor::kMissingInput);
    EXPECT_EQ(effect.GetInput(0), nullptr);
    EXPECT_FALSE(source.texture.renderedByConsumer);
}

// The negative of each quadrant, from a render texture and from the back buffer, and the
// tint with a second picture added through the texture parameter.
TEST(PostProcessing, DrawsTheInputThroughTheSelectedTechnique)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    const Picture plain = f.Plain();
    Source source("quad.png", "source");
    CEffectPostProcessingModifier effect(nullptr);
    effect.SetInput(0, source.texture.GetOutput(0));
    SetParameter(effect, "Filename", "Tint.fx");
    const Picture inverted = f.scene.Frame({&effect, &source.texture, &source.picture});
    for (const auto& [x, y] : kQuadrantProbes)
        EXPECT_LE(Distance(inverted.At(x, y), Inverted(plain.At(x, y))), 1) << x << "," << y;
    ExpectGolden("effect_postprocess_invert_texture", inverted);

    SetParameter(effect, "techniques", "Tint");
    // Vectors have no text form: the editor's controllers set them.
    Tolvark::DemoSys::CTQParam* tint = effect.GetParamByName("tint");
    dynamic_cast<Tolvark::Data::CTQVector4&>(*tint->GetObj()).Set(D3DXVECTOR4{0.5f, 1.0f, 0.0f, 1.0f});
    tint->Notify();
    WritePng("stripe.png", Column(16, 16, 4));
    SetParameter(effect, "overlayTexture", "stripe.png");
    SetParameter(effect, "overlayAmount", "0.5");
    const Picture tinted = f.scene.Frame({&effect, &source.texture, &source.picture});
    // White bottom right: (0.5, 1, 0) from the tint; the stripe adds half white.
    EXPECT_LE(Distance(tinted.At(50, 40), 0xFF80FF00u), 2);
    EXPECT_LE(Distance(tinted.At(17, 40), 0xFF80807Fu), 2) << std::hex << tinted.At(17, 40);
    ExpectGolden("effect_postprocess_tint_overlay", tinted);

    // Disabled: the picture draws itself, unchanged.
    SetParameter(effect, "Enabled", "false");
    const Picture disabled = f.scene.Frame({&effect, &source.texture, &source.picture});
    EXPECT_EQ(disabled.texels, plain.texels);

    // No input: what was drawn so far, in the current viewport.
    SetParameter(effect, "Enabled", "true");
    effect.SetInput(0, nullptr);
    SetParameter(effect, "techniques", "Invert");
    CBillBoardModifier picture(nullptr);
    SetParameter(picture, "Filename", "quad.png");
    const Picture grabbed = f.scene.Frame({&picture, &effect});
    for (const auto& [x, y] : kQuadrantProbes)
        EXPECT_LE(Distance(grabbed.At(x, y), Inverted(plain.At(x, y))), 1) << x << "," << y;
    ExpectGolden("effect_postprocess_invert_grabbed", grabbed);
}

// picture -> render texture -> post processing -> render texture -> overlay at half size.
TEST(PostProcessing, FeedsAnotherRenderTextureAndAnOverlay)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    Source source("quad.png", "source");
    CEffectPostProcessingModifier effect(nullptr);
    effect.SetInput(0, source.texture.GetOutput(0));
    SetParameter(effect, "Filename", "Tint.fx");
    CRenderTextureModifier second(nullptr);
    SetParameter(second, "Width", std::to_string(kWidth).c_str());
    SetParameter(second, "Height", std::to_string(kHeight).c_str());
    SetParameter(second, "Name", "processed");
    second.SetInput(0, effect.GetOutput(0));
    CBillBoardModifier shown(nullptr);
    shown.SetInput(0, second.GetOutput(0));
    SetParameter(shown, "X-Scale", "0.5");
    SetParameter(shown, "Y-Scale", "0.5");
    ExpectGolden("effect_postprocess_chain_overlay",
                 f.scene.Frame({&shown, &second, &effect, &source.texture, &source.picture}));
}

TEST(Mixer, CrossFadesItsTwoRenderTextures)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    RecordingPresenter boxes;
    WritePng("column.png", Column(16, 16, 8));
    Source first("quad.png", "first");
    Source second("column.png", "second");
    MixerModifier mixer(nullptr);
    mixer.SetInput(0, first.texture.GetOutput(0));
    mixer.SetInput(1, second.texture.GetOutput(0));
    SetParameter(mixer, "Filename", "Mix.fx");
    EXPECT_TRUE(boxes.boxes.empty());
    const std::vector<IEntity*> all = {&mixer, &first.texture, &first.picture, &second.texture,
                                       &second.picture};
    const Picture mixed = f.scene.Frame(all);
    // Each quadrant half-way to the black beside the column; the column half-way over it.
    EXPECT_LE(Distance(mixed.At(4, 4), 0xFF800000u), 2) << std::hex << mixed.At(4, 4);
    EXPECT_LE(Distance(mixed.At(50, 4), 0xFF008000u), 2) << std::hex << mixed.At(50, 4);
    EXPECT_LE(Distance(mixed.At(50, 40), 0xFF808080u), 2) << std::hex << mixed.At(50, 40);
    EXPECT_GE(Channel(mixed.At(34, 40), 16), 0xC0) << std::hex << mixed.At(34, 40);
    ExpectGolden("effect_mixer_half", mixed);

    // With only the first input left, the second texture stays bound as it was.
    mixer.SetInput(1, nullptr);
    const Picture kept = f.scene.Frame({&mixer, &first.texture, &first.picture});
    EXPECT_LE(Distance(kept.At(4, 4), mixed.At(4, 4)), 1);

    // A file that does not load keeps the effect that did.
    SetParameter(mixer, "Filename", "Broken.fx");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Effects\\Mixer");
    EXPECT_TRUE(mixer.GetMixer().IsEffectLoaded());
    EXPECT_EQ(mixer.GetMixer().GetFXMaterial().GetFileName(), "Mix.fx");
}

// A one-texel white column: the horizontal technique spreads it sideways, the vertical one
// leaves it a column.
TEST(ConvolutionBlur20, BlursAlongTheAxesItsModeNamesOnItsBuiltInEffect)
{
    Fixture f;
    ASSERT_TRUE(f.scene.Started());
    WritePng("column.png", Column(kWidth, kHeight, 32));
    Source source("column.png", "source");
    CHWBlur20Modifier blur(nullptr);
    blur.SetInput(0, source.texture.GetOutput(0));
    const std::vector<IEntity*> all = {&blur, &source.texture, &source.picture};
    const Picture full = f.scene.Frame(all);
    EXPECT_EQ(blur.GetBlur().GetFXMaterial().GetFileName(), "Blur20.fx");
    // Five passes of nine taps: the column's light spreads a few texels to either side.
    EXPECT_GT(Channel(full.At(36, 24), 8), 0);
    EXPECT_GT(Channel(full.At(28, 24), 8), 0);
    EXPECT_LT(Channel(full.At(32, 24), 8), 0x80);
    ExpectGolden("effect_blur20_full", full);

    // The same passes along y only leave the column narrower than along x only. (The
    // passes run at the second target's size, so even the vertical blur resamples the
    // column.)
    SetParameter(blur, "Num Passes", "2");
    SetParameter(blur, "Blur mode", "Vertical");
    const Picture vertical = f.scene.Frame(all);
    SetParameter(blur, "Blur mode", "Horizontal");
    const Picture horizontal = f.scene.Frame(all);
    const auto lit = [](const Picture& picture, std::uint32_t y) {
        int count = 0;
        for (std::uint32_t x = 0; x < picture.width; ++x)
            count += Channel(picture.At(x, y), 8) > 4;
        return count;
    };
    EXPECT_LT(lit(vertical, 24) + 2, lit(horizontal, 24));
    // Rows are alike: only x spreads.
    for (std::uint32_t x = 26; x <= 38; ++x)
        EXPECT_LE(Distance(horizontal.At(x, 10), horizontal.At(x, 30)), 1) << x;
    ExpectGolden("effect_blur20_horizontal", horizontal);

    // No passes: nothing is drawn, not even the source.
    SetParameter(blur, "Num Passes", "0");
    const Picture none = f.scene.Frame(all);
    for (const auto& [x, y] : kQuadrantProbes)
        EXPECT_EQ(none.At(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
}

} // namespace

// The post-processing modifiers without a device: who draws whom as render textures and
// effects are connected, enabled and disconnected, what the slot refuses, and every
// parameter with its default and range as the editor lists it.
#include "DemoSys/CTQParam.h"
#include "EditorRows.h"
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
#include "engine/effects/Blur.h"
#include "engine/effects/HWBlur.h"
#include "engine/effects/HWBlur20.h"
#include "engine/effects/Mixer.h"
#include "engine/effects/Plasma.h"
#include "engine/material/Material.h"
#include "support/ExceptionText.h"
#include "support/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// An effect modifier of each kind that takes a render texture, behind one face.
struct EffectKind {
    const char* name;
    std::function<std::unique_ptr<IModifier>()> make;
};

// The name is kept as a pointer and not copied, so it must outlive the table, as a string literal
// does.
template <class T> EffectKind Kind(const char* name)
{
    return {name, [] { return std::unique_ptr<IModifier>(new T(nullptr)); }};
}

// The glare and the mixer stay out, because the first test connects a render texture to slot 0 and
// reads one engine input. The glare refuses render textures and the mixer has two slots, so Make
// creates both by name.
const std::vector<EffectKind> kEffects = {
    Kind<CHWBlurModifier>("Effects\\Convolution Blur"),
    Kind<CBlurModifier>("Effects\\Directional Blur"),
    Kind<CFeedbackModifier>("Effects\\Feedback"),
    Kind<CPlasmaModifier>("Effects\\Plasma"),
    Kind<CEffectPostProcessingModifier>("Effects\\Post Processing"),
    Kind<CHWBlur20Modifier>("Effects\\Convolution Blur (ps 2.0)"),
};

// A failed cast gives a null pointer that is dereferenced here, so call this only for modifiers
// whose output 0 is renderable.
quarn::IAbstractRenderableModifier& Renderable(IModifier& modifier)
{
    return *dynamic_cast<quarn::IAbstractRenderableModifier*>(modifier.GetOutput(0));
}

TEST(EffectModifier, ConnectingEnablingAndDisconnectingFlipsWhoDraws)
{
    for (const EffectKind& kind : kEffects) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<IModifier> effect = kind.make();
        EXPECT_EQ(effect->GetTypeName().Str(), kind.name);
        CBillBoardModifier picture(nullptr);
        CRenderTextureModifier texture(nullptr);
        texture.SetInput(0, picture.GetOutput(0));
        // The later steps need a picture already handed to the render texture. A failed ASSERT
        // leaves the whole test, not just this kind.
        ASSERT_TRUE(picture.renderedByConsumer);

        effect->SetInput(0, texture.GetOutput(0));
        auto& renderable = Renderable(*effect);
        // A reference cast throws std::bad_cast if the engine effect takes no input. The same
        // engine object is looked at again after disconnecting, so it has to live until then.
        auto& engine = dynamic_cast<quarn::IInputEffect&>(*renderable.GetEffect());
        EXPECT_TRUE(texture.renderedByConsumer);
        EXPECT_EQ(engine.GetInput(), &texture.GetRenderTarget());
        EXPECT_FALSE(renderable.renderedByConsumer);

        // Disabled: the picture draws itself where it drew before the render texture, and
        // the effect is skipped.
        SetParam(*effect, "Enabled", "false");
        // Disabling the effect reaches upstream: the render texture is switched off too, which
        // releases the picture. The null output target means the picture no longer draws into the
        // texture.
        EXPECT_FALSE(texture.IsEnabled());
        EXPECT_FALSE(picture.renderedByConsumer);
        EXPECT_EQ(picture.GetOutputTarget(), nullptr);
        EXPECT_TRUE(renderable.renderedByConsumer);

        SetParam(*effect, "Enabled", "true");
        EXPECT_TRUE(texture.IsEnabled());
        EXPECT_TRUE(picture.renderedByConsumer);
        EXPECT_EQ(picture.GetOutputTarget(), &texture.GetRenderTarget());
        EXPECT_FALSE(renderable.renderedByConsumer);

        // The texture is declared after the effect and so destroyed before it. Clearing the
        // engine's input here means the effect is not left with a pointer to a render target that
        // is gone.
        effect->SetInput(0, nullptr);
        EXPECT_FALSE(texture.renderedByConsumer);
        EXPECT_EQ(engine.GetInput(), nullptr);
        EXPECT_EQ(effect->GetInput(0), nullptr);
    }
}

TEST(EffectModifier, RefusesAnInputThatIsNoRenderTextureAndKeepsTheSlotEmpty)
{
    for (const EffectKind& kind : kEffects) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<IModifier> effect = kind.make();
        CBillBoardModifier picture(nullptr);
        EXPECT_EQ(Failure([&] { effect->SetInput(0, picture.GetOutput(0)); }),
                  "UpdateEnabled could not access the input expected of type RenderTextureModifier.");
        // A refused connection has to leave both sides as they were. Were the picture's flag left
        // set, the picture would wait for a consumer it does not have and stop drawing itself.
        EXPECT_EQ(effect->GetInput(0), nullptr);
        EXPECT_FALSE(picture.renderedByConsumer);
    }
}

TEST(EffectModifier, TheGlareRefusesRenderTexturesWithAMessageBox)
{
    RecordingPresenter boxes;
    CGlareModifier glare(nullptr);
    CRenderTextureModifier texture(nullptr);
    // Unlike the kinds in kEffects, the glare reports a refusal in a box and lets SetInput return
    // normally, so there is no exception to catch. Comparing the whole list also proves that
    // exactly one box appears.
    glare.SetInput(0, texture.GetOutput(0));
    EXPECT_EQ(boxes.Bodies(), std::vector<std::string>{CGlareModifier::kRefusal});
    EXPECT_EQ(glare.GetInput(0), nullptr);
    EXPECT_FALSE(texture.renderedByConsumer);
}

// The mixer's two slots each take a render texture, which then draws only for the mixer, and
// reach the engine in their order.
TEST(Mixer, EachSlotTakesARenderTextureForTheEngine)
{
    MixerModifier mixer(nullptr);
    CRenderTextureModifier first(nullptr), second(nullptr);
    CBillBoardModifier picture(nullptr);
    EXPECT_EQ(Failure([&] { mixer.SetInput(0, picture.GetOutput(0)); }),
              "UpdateEnabled could not access the input expected of type RenderTextureModifier.");
    // Slot 1 is filled first to show that the engine index follows the slot and not the order of
    // connecting. Packing the inputs would put this texture at index 0.
    mixer.SetInput(1, second.GetOutput(0));
    EXPECT_EQ(mixer.GetMixer().GetInput(0), nullptr);
    EXPECT_EQ(mixer.GetMixer().GetInput(1), &second.GetRenderTarget());
    mixer.SetInput(0, first.GetOutput(0));
    EXPECT_EQ(mixer.GetMixer().GetInput(0), &first.GetRenderTarget());
    EXPECT_TRUE(first.renderedByConsumer);
    EXPECT_TRUE(second.renderedByConsumer);
    mixer.SetInput(1, nullptr);
    EXPECT_FALSE(second.renderedByConsumer);
    EXPECT_EQ(mixer.GetMixer().GetInput(1), nullptr);
    EXPECT_EQ(mixer.GetMixer().GetInput(0), &first.GetRenderTarget());

    // The quad covers the output shifted by half a pixel left and down.
    mixer.GetMixer().SetGeometry(4, 8);
    // Clip space is 2 units wide, so at 4 x 8 pixels one pixel measures 2 / 4 = 0.5 by 2 / 8 =
    // 0.25, and half a pixel 0.25 by 0.125. The left edge becomes -1 - 0.25 = -1.25 and the top 1
    // - 0.125 = 0.875; right and bottom become 0.75 and -1.125. Vertex 0 is the top left corner,
    // vertex 3 the bottom right.
    const quarn::PostQuadVertex* quad = mixer.GetMixer().GetQuad();
    EXPECT_FLOAT_EQ(quad[0].x, -1.25f);
    EXPECT_FLOAT_EQ(quad[0].y, 0.875f);
    EXPECT_FLOAT_EQ(quad[3].x, 0.75f);
    EXPECT_FLOAT_EQ(quad[3].y, -1.125f);
    EXPECT_FLOAT_EQ(quad[3].u, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 1.0f);
}

// A script may choose the effect file before the engine has a device: the file waits for the
// first draw, without a message box.
TEST(PostProcessing, AFileChosenWithoutADeviceWaitsForTheFirstDraw)
{
    RecordingPresenter boxes;
    CEffectPostProcessingModifier effect(nullptr);
    SetParam(effect, "Filename", "prism.fx");
    EXPECT_TRUE(effect.IsLoadPending());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(effect.GetParamBlock().GetByName("techniques", false), nullptr);
}

// Type name, parameter, default text, range text.
struct ParamRow {
    const char* type;
    const char* name;
    const char* value;
    // Null skips the range check for this row; the default is still compared.
    const char* range;
};

// The range is compared as one string, so entries, order and commas all count. Adjacent literals
// are joined without a separator, which is why a piece ends in a space where the break falls
// inside an entry such as Inv Dst Alpha.
const char* const kShortBlends = "Zero,One,Src Color,Inv Src Color,Src Alpha,Inv Src Alpha,Dst Alpha,Inv Dst "
                                 "Alpha,Dst Color,Inv Dst Color,Src Alpha Sat,Both Src Alpha,Both Inv Src "
                                 "Alpha,Blend Factor,Inv Blend Factor";
const char* const kShortOps = "Add,Subtract,Reverse Substract,Minimum,Maximum";
const char* const kLongBlends =
    "Zero,One,Source Color,Inverse Source Color,Source Alpha,Inverse Source Alpha,"
    "Destination Alpha,Inverse Destination Alpha,Destination Color,Inverse Destination "
    "Color,Source alpha saturated,Both Source Alpha,Both Inverse Source Alpha,Blend "
    "Factor,Inverse Blend Factor";

// Defaults are written as ToString prints them. A float without an exact binary form shows its
// nearest value to twelve digits, so 0.8 reads 0.800000011921 and 0.008 reads 8.00000037998e-003,
// while 0.25 is exact and stays short. Whole floats keep a bare point, as in 5., and integers have
// none. The type in the first column must be one that Make can create.
const ParamRow kParams[] = {
    {"Effects\\Convolution Blur", "Enabled", "true", "true,false"},
    {"Effects\\Convolution Blur", "Num Passes", "5", "[0,100]"},
    {"Effects\\Convolution Blur", "Kernel Weight A", "0.25", "[0,2.0]"},
    {"Effects\\Convolution Blur", "Kernel Weight D", "0.25", "[0,2.0]"},
    {"Effects\\Convolution Blur", "Kernel Weight E", "0.125", "[0,2.0]"},
    {"Effects\\Convolution Blur", "Kernel Weight H", "0.125", "[0,2.0]"},
    {"Effects\\Convolution Blur", "Shader", "Pixel shader 1.1", "Pixel shader 1.1,Pixel shader 2.0"},
    {"Effects\\Convolution Blur", "Alpha blend Enable", "true", "true,false"},
    {"Effects\\Convolution Blur", "Source blend mode", "Src Alpha", kShortBlends},
    {"Effects\\Convolution Blur", "Dest blend mode", "Inv Src Alpha", kShortBlends},
    {"Effects\\Convolution Blur", "Blend operation", "Add", kShortOps},
    {"Effects\\Glare", "Num Passes", "5", "[0,100]"},
    {"Effects\\Glare", "Source blend mode", "One", kShortBlends},
    {"Effects\\Glare", "Dest blend mode", "One", kShortBlends},
    {"Effects\\Glare", "Glare Intensity", "0.800000011921", "[0.0, 1.0]"},
    {"Effects\\Glare", "Left/Right sampling modifier", "0.", "[0.0,50.0]"},
    {"Effects\\Glare", "Up/Down sampling modifier", "0.", "[0.0,50.0]"},
    {"Effects\\Glare", "Subtract Col", "0", "[0,4294967295]"},
    {"Effects\\Directional Blur", "Type", "Radial", "Radial,Vertical,Horizontal,Reflexive Radial"},
    {"Effects\\Directional Blur", "Number of passes", "20", "[1,200]"},
    {"Effects\\Directional Blur", "Step", "8.00000037998e-003", "[0.0,0.3]"},
    {"Effects\\Directional Blur", "Source Blend", "Src Alpha", kShortBlends},
    {"Effects\\Directional Blur", "Dest Blend", "Inv Src Alpha", kShortBlends},
    {"Effects\\Feedback", "Alpha step", "0.980000019073", "[0.0,1.0]"},
    {"Effects\\Feedback", "Zoom step", "9.99999977648e-003", "[0.0,1.0]"},
    {"Effects\\Feedback", "Zoom enabled", "false", "true,false"},
    {"Effects\\Plasma", "Alpha Enable", "true", "true,false"},
    {"Effects\\Plasma", "Blending Op", "Add", "Add,Subtract,Reverse Sub,Minimum,Maximum"},
    {"Effects\\Plasma", "Source Blend", "Source Alpha", kLongBlends},
    {"Effects\\Plasma", "Dest Blend", "Inverse Source Alpha", kLongBlends},
    {"Effects\\Plasma", "U-Addressing", "Clamp", "Wrap,Mirror,Clamp,Border,Mirror Once"},
    {"Effects\\Plasma", "V-Addressing", "Clamp", "Wrap,Mirror,Clamp,Border,Mirror Once"},
    {"Effects\\Plasma", "Amplitude", "5.", nullptr},
    {"Effects\\Plasma", "Frequency", "5.00000007451e-002", nullptr},
    {"Effects\\Plasma", "Phase", "0.", nullptr},
    {"Effects\\Plasma", "Type", "Default", "Default,Twirl,Spiral,Lituus Spiral,Sine,Fish Eye,Water"},
    {"Effects\\Plasma", "Dimesion(costly!)", "11x11",
     "3x3,5x5,11x11,21x21,31x31,41x41,51x51,61x61,71x71,81x81,91x91"},
    {"Effects\\Plasma", "Radius", "0.5", nullptr},
    {"Effects\\Post Processing", "Enabled", "true", "true,false"},
    {"Effects\\Post Processing", "Filename", "", "Effect File (*.fx)|*.fx|All Files (*.*)|*.*"},
    {"Effects\\Post Processing", "Scratch Texture Width", "512", "[1,2048]"},
    {"Effects\\Post Processing", "Scratch Texture Height", "512", "[1,2048]"},
    {"Effects\\Post Processing", "Match Scratch Texture to BB Size", "true", "true,false"},
    {"Effects\\Convolution Blur (ps 2.0)", "Filename", "", "Effect File (*.fx)|*.fx|All Files (*.*)|*.*"},
    {"Effects\\Convolution Blur (ps 2.0)", "Match Scratch Texture to BB Size", "true", "true,false"},
    {"Effects\\Convolution Blur (ps 2.0)", "Num Passes", "5", "[0,100]"},
    {"Effects\\Convolution Blur (ps 2.0)", "Blur mode", "Full", "Vertical,Horizontal,Full"},
    {"Effects\\Convolution Blur (ps 2.0)", "Alpha Blend with last pass", "false", "true,false"},
    {"Effects\\Convolution Blur (ps 2.0)", "Source Blend", "Src Alpha", kShortBlends},
    {"Effects\\Convolution Blur (ps 2.0)", "Dest Blend", "Inv Src Alpha", kShortBlends},
    {"Effects\\Convolution Blur (ps 2.0)", "Blend Op", "Add", kShortOps},
    {"Effects\\Mixer", "Filename", "", "Effect File (*.fx)|*.fx|All Files (*.*)|*.*"},
};

// Glare and mixer are tried first because kEffects does not hold them. An unknown type gives null,
// which the caller's assertion turns into a test failure instead of a crash.
std::unique_ptr<IModifier> Make(const std::string& type)
{
    if (type == CGlareModifier::kTypeName) return std::make_unique<CGlareModifier>(nullptr);
    if (type == MixerModifier::kTypeName) return std::make_unique<MixerModifier>(nullptr);
    for (const EffectKind& kind : kEffects)
        if (type == kind.name) return kind.make();
    return nullptr;
}

TEST(EffectModifier, EveryParameterHasItsDefaultAndRange)
{
    for (const ParamRow& row : kParams) {
        SCOPED_TRACE(std::string(row.type) + " / " + row.name);
        // A fresh modifier for each row, so the value read is the default and no other row can
        // have changed it.
        std::unique_ptr<IModifier> effect = Make(row.type);
        ASSERT_NE(effect, nullptr);
        CTQParam* param = effect->GetAnimatable()->GetParamByName(row.name);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(std::string(param->GetObj()->ToString()), row.value);
        if (row.range) {
            EXPECT_EQ(std::string(param->GetObj()->GetRange()), row.range);
        }
    }
}

TEST(EffectModifier, ParametersReachTheEngine)
{
    CHWBlurModifier blur(nullptr);
    SetParam(blur, "Num Passes", "7");
    SetParam(blur, "Kernel Weight B", "0.5");
    SetParam(blur, "Shader", "Pixel shader 2.0");
    SetParam(blur, "Blend operation", "Maximum");
    EXPECT_EQ(blur.GetBlur().passes, 7);
    EXPECT_FLOAT_EQ(blur.GetBlur().weights[1], 0.5f);
    EXPECT_STREQ(blur.GetBlur().GetStageShaderName(), "blur20.vsh");
    // Maximum is the fifth entry of the operations list and reaches the material as 5, so the
    // numbers count from 1.
    EXPECT_EQ(blur.GetBlur().GetOwnMaterial().GetBlendOp(), 5u);

    CGlareModifier glare(nullptr);
    EXPECT_STREQ(glare.GetBlur().GetStageShaderName(), "glare.vsh");
    // The engine colour is the chosen colour scaled by one minus the intensity. Each colour
    // channel is 0x80, or 128 / 255 = 0.502, so intensity 0.5 gives 0.502 * (1 - 0.5) = 0.251 and
    // intensity 1 gives 0. The alpha byte 0xFF is not carried over: the engine alpha is expected
    // to be 0.
    SetParam(glare, "Subtract Col", "4286611584"); // 0xFF808080
    SetParam(glare, "Glare Intensity", "0.5");
    EXPECT_NEAR(glare.GetBlur().color.r, 0.2509f, 1e-3);
    EXPECT_EQ(glare.GetBlur().color.a, 0.0f);
    SetParam(glare, "Glare Intensity", "1");
    EXPECT_EQ(glare.GetBlur().color.r, 0.0f);

    CHWBlur20Modifier blur20(nullptr);
    SetParam(blur20, "Num Passes", "3");
    SetParam(blur20, "Blur mode", "Vertical");
    SetParam(blur20, "Alpha Blend with last pass", "true");
    SetParam(blur20, "Source Blend", "One");
    SetParam(blur20, "Blend Op", "Maximum");
    EXPECT_EQ(blur20.GetBlur().passes, 3);
    EXPECT_EQ(blur20.GetBlur().mode, quarn::HWBlur20::VERTICAL);
    EXPECT_TRUE(blur20.GetBlur().blendWithLastPass);
    // Blend modes count from 1 in list order: One is second and arrives as 2. The destination was
    // not set here, so 6 is its default, Inv Src Alpha, the sixth entry.
    EXPECT_EQ(blur20.GetBlur().srcBlend, 2u);
    EXPECT_EQ(blur20.GetBlur().destBlend, 6u);
    EXPECT_EQ(blur20.GetBlur().blendOp, 5u);

    CPlasmaModifier plasma(nullptr);
    SetParam(plasma, "Dimesion(costly!)", "3x3");
    SetParam(plasma, "Type", "Water");
    EXPECT_EQ(plasma.GetPlasma().GetDimension(), 3);
    EXPECT_EQ(plasma.GetPlasma().settings.type, quarn::Plasma::WATER);
}

// Quad k of the directional blur fades by k / p and samples [k s, 1 - k s] along its axes.
TEST(DirectionalBlur, QuadsFadeAndShrinkAlongTheirAxes)
{
    struct Case {
        int type;
        bool alongU, alongV;
    };
    for (const Case& c :
         {Case{quarn::Blur::RADIAL, true, true}, Case{quarn::Blur::VERTICAL, false, true},
          Case{quarn::Blur::HORIZONTAL, true, false}, Case{quarn::Blur::REFLEXIVE_RADIAL, true, true}}) {
        SCOPED_TRACE(c.type);
        quarn::Blur blur;
        blur.Setup(0, 0, 64, 48);
        // Four passes with step 0.1: the last quad is k = 3, so a shrinking axis samples from 0.3
        // to 1 - 0.3 = 0.7, and the other axis keeps 0 to 1.
        blur.Update(c.type, 4, 0.1f);
        const quarn::OverlayVertex& last = blur.GetVertex(3, 0); // top-left of quad 3
        EXPECT_EQ(last.color >> 24, 63u);                        // trunc(255 - 3 * 63.75)
        EXPECT_NEAR(last.u, c.alongU ? 0.3f : 0.0f, 1e-6);
        EXPECT_NEAR(last.v, c.alongV ? 0.3f : 0.0f, 1e-6);
        const quarn::OverlayVertex& far = blur.GetVertex(3, 4); // bottom-right of quad 3
        EXPECT_NEAR(far.u, c.alongU ? 0.7f : 1.0f, 1e-6);
        EXPECT_NEAR(far.v, c.alongV ? 0.7f : 1.0f, 1e-6);
        EXPECT_EQ(blur.GetVertex(0, 0).color, 0xFFFFFFFFu);
    }
    quarn::Blur many;
    // The count is capped at 200, the upper end of the range listed for Number of passes, even
    // when Update is called directly and not through the parameter.
    many.Update(quarn::Blur::RADIAL, 500, 0.0f);
    EXPECT_EQ(many.GetQuadCount(), 200);
}

// Amplitude 0 maps every vertex of a 3 x 3 grid to its own place ("Default" at any time,
// "Spiral" at time 0).
TEST(Plasma, WithoutAmplitudeEveryVertexSamplesItsOwnPlace)
{
    for (int type : {quarn::Plasma::DEFAULT, quarn::Plasma::SPIRAL}) {
        quarn::Plasma::Settings settings;
        settings.type = type;
        settings.amplitude = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Both start outside the expected range of 0 to 1, so a result that is not written
                // cannot pass.
                float u = -1, v = -1;
                quarn::Plasma::ComputeUV(settings, 3, 64, 48, i, j,
                                         type == quarn::Plasma::SPIRAL ? 0.0f : 2.5f, u, v);
                // Three vertices span two cells, so on 64 x 48 they are 64 / 2 = 32 and 48 / 2 =
                // 24 apart. Column j gives u = 0, 0.5 or 1, and row i gives v the same way.
                EXPECT_NEAR(u, 32.0f * float(j) / 64.0f, 1e-6) << type << " " << i << "," << j;
                EXPECT_NEAR(v, 24.0f * float(i) / 48.0f, 1e-6) << type << " " << i << "," << j;
            }
    }
    quarn::Plasma plasma;
    plasma.SetDimension(3);
    plasma.BuildGrid(0, 0, 64, 48);
    EXPECT_EQ(plasma.GetVertices().size(), 9u);
    // Vertices are numbered row by row, so row i, column j is 3 * i + j. The 2 * 2 = 4 cells take
    // two triangles each, 24 indices in all. The first cell has corners 0, 1, 3 and 4 and is split
    // along the diagonal from 0 to 4.
    EXPECT_EQ(plasma.GetIndices(), (std::vector<std::uint16_t>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4,
                                                               3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7}));
    EXPECT_FLOAT_EQ(plasma.GetVertices()[8].x, 64.0f);
    EXPECT_FLOAT_EQ(plasma.GetVertices()[8].y, 48.0f);
}

} // namespace

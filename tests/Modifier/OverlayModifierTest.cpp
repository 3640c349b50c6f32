// The overlay and render-texture modifiers without a device: what the editor lists, what
// the colour handlers do, and who draws whom once renderable modifiers are connected.
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/TQDescribeParams.h"
#include "EditorRows.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "engine/material/Material.h"
#include "engine/scene/Overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

const char* const kEnum = "class Tolvark::Data::CTQEnum";
const char* const kFile = "class Tolvark::Data::CTQFileName";
const char* const kColor = "class quarn::Color";
// The order is part of the check: a choice reaches the engine as its position counted from one.
// "Source Alpha" is the fifth entry and arrives as 5, "Destination Color" is the ninth and arrives
// as 9.
const char* const kBlends =
    "Zero,One,Source Color,Inverse Source Color,Source Alpha,Inverse Source Alpha,"
    "Destination Alpha,Inverse Destination Alpha,Destination Color,Inverse Destination "
    "Color,Source alpha saturated,Both Source Alpha,Both Inverse Source Alpha,Blend "
    "Factor,Inverse Blend Factor";
// Counted from one as well: "Mirror" becomes 2 and "Mirror Once" becomes 5.
const char* const kModes = "Wrap,Mirror,Clamp,Border,Mirror Once";

// Joins the expected rows into one string per modifier and compares it with the whole listing, so
// a missing, extra or reordered row fails just as a wrong default or range does. The slots are
// then checked on the same two objects.
TEST(OverlayModifier, ListsItsParametersAsTheEditorShowsThem)
{
    // The filter comes from the class itself, so the test ties both file rows to that constant
    // without fixing its text.
    const char* filter = CBillBoardModifier::kImageFilter;
    // Both address modes are listed as "<N/A>" because a fresh overlay has none chosen;
    // BlendAndAddressChoicesReachTheEngine starts from the same unset state.
    const std::vector<std::string> overlayRows = {
        Row("General", kGroup, "<N/A>", "<N/A>"),
        Row("Filename", kFile, "", filter),
        Row("Alphamap(Filename)", kFile, "", filter),
        Row("Geometry", kGroup, "<N/A>", "<N/A>"),
        Row("X-Pos", kFloat, "0.", "[-5.0,15.0]"),
        Row("Y-Pos", kFloat, "0.", "[-5.0,5.0]"),
        Row("X-Scale", kFloat, "1.", "[0.0,10.0]"),
        Row("Y-Scale", kFloat, "1.", "[0.0,10.0]"),
        Row("X-Scale Center", kFloat, "0.5", "[-2.0,2.0]"),
        Row("Y-Scale Center", kFloat, "0.5", "[-2.0,2.0]"),
        Row("Rot-X", kFloat, "0.5", "[-2.0,2.0]"),
        Row("Rot-Y", kFloat, "0.5", "[-2.0,2.0]"),
        Row("Angle", kFloat, "0.", kFloatRange),
        Row("Colors & Alpha Blending", kGroup, "<N/A>", "<N/A>"),
        Row("Enable Alphablending", kBool, "true", "true,false"),
        Row("Color", kColor, "4294967295", "[0,4294967295]"),
        Row("Alpha", kFloat, "1.", "[0.0,1.0]"),
        Row("Source blend mode", kEnum, "Source Alpha", kBlends),
        Row("Dest blend mode", kEnum, "Inverse Source Alpha", kBlends),
        Row("Blend operation", kEnum, "Add", "Add,Sub,Reverse Sub,Minimum,Maximum"),
        Row("UV Coordinates", kGroup, "<N/A>", "<N/A>"),
        Row("U", kFloat, "0.", "[-32,32]"),
        Row("V", kFloat, "0.", "[-32,32]"),
        Row("UV Width", kFloat, "1.", "[0,32]"),
        Row("UV Height", kFloat, "1.", "[0,32]"),
        Row("U Address Mode", kEnum, "<N/A>", kModes),
        Row("V Address Mode", kEnum, "<N/A>", kModes),
        Row("Advanced", kGroup, "<N/A>", "<N/A>"),
        Row("Rotcenter is Scalecenter", kBool, "false", "true,false"),
        Row("Zoom", kFloat, "1.", "[-10.0,10.0]"),
        Row("Input", kGroup, "<N/A>", "<N/A>"),
        Row("Handle Input", kBool, "true", "true,false"),
    };
    const std::vector<std::string> targetRows = {
        Row("Parameters", kGroup, "<N/A>", "<N/A>"),
        Row("Name", "class Tolvark::Data::CTQString", "<RenderTexture1>", "<N/A>"),
        Row("Width", kInt, "512", "[2,1024]"),
        Row("Height", kInt, "512", "[2,1024]"),
        Row("Z-Buffer", kBool, "true", "true,false"),
        Row("Clear-Color", kColor, "0", "[0,4294967295]"),
    };
    CBillBoardModifier overlay(nullptr);
    CRenderTextureModifier target(nullptr);
    const struct {
        IModifier* modifier;
        const char* type;
        // A reference, so the row vectors must outlive the table; both are locals of this test and
        // do.
        const std::vector<std::string>& rows;
    } cases[] = {{&overlay, "Overlay", overlayRows}, {&target, "RenderTexture", targetRows}};
    for (const auto& c : cases) {
        std::string expected;
        for (const std::string& row : c.rows)
            expected += row;
        EXPECT_EQ(Listing(*c.modifier), expected) << c.type;
        EXPECT_EQ(c.modifier->GetTypeName().Str(), c.type);
        // One input and one output slot, both renderable modifiers.
        ASSERT_EQ(c.modifier->GetInputCount(), 1u);
        // Fatal like the check before it, since the lines below go straight to slot 0.
        ASSERT_EQ(c.modifier->GetOutputCount(), 1u);
        EXPECT_EQ(c.modifier->GetInputType(0)->GetName().Str(), "class quarn::IAbstractRenderableModifier");
        EXPECT_EQ(c.modifier->GetOutput(0)->GetType()->GetName().Str(),
                  "class quarn::IAbstractRenderableModifier");
        // The output has to lead back to the very modifier it was taken from.
        EXPECT_EQ(c.modifier->GetOutput(0)->m_pCOwner, c.modifier);
    }
}

// A number is taken at construction and given back at destruction. With 1 and 2 in use, destroying
// the first modifier frees 1, so the third gets 1 and not 3. The expectations hold as long as no
// other render texture modifier is alive when the test starts.
TEST(OverlayModifier, RenderTexturesTakeTheSmallestFreeNumber)
{
    // Held by pointer so that it can be destroyed while the second one lives on.
    auto first = std::make_unique<CRenderTextureModifier>(nullptr);
    CRenderTextureModifier second(nullptr);
    const auto name = [](IEntity& e) {
        return std::string(e.GetAnimatable()->GetParamByName("Name")->GetObj()->ToString());
    };
    EXPECT_EQ(name(*first), "<RenderTexture1>");
    EXPECT_EQ(name(second), "<RenderTexture2>");
    first.reset();
    CRenderTextureModifier third(nullptr);
    EXPECT_EQ(name(third), "<RenderTexture1>");
}

// "Alpha" and "Enable Alphablending" each apply the other as well; "Color" brings its own alpha.
TEST(OverlayModifier, AlphaAndBlendingHandlersApplyEachOther)
{
    CBillBoardModifier overlay(nullptr);
    const quarn::Overlay& engine = overlay.GetOverlay();
    // One overlay goes through all the steps, so each row builds on the state left by the rows
    // before it and the order matters. An alpha of 0.25 gives 0.25 x 255 = 63.75, cut to 0x3F.
    // Turning blending on brings that 0x3F back over the 0x80 which the colour had set, while the
    // red stays.
    const struct {
        const char* param;
        const char* value;
        std::uint32_t color;
        bool blending;
    } steps[] = {
        {"Enable Alphablending", "false", 0xFFFFFFFFu, false},
        {"Alpha", "0.25", 0x3FFFFFFFu, false},               // blending stays as "Enable" says
        {"Color", "2164195328", 0x80FF0000u, false},         // 0x80FF0000: its own alpha wins
        {"Enable Alphablending", "true", 0x3FFF0000u, true}, // "Alpha" comes back with it
        {"Alpha", "1", 0xFFFF0000u, true},
    };
    for (const auto& step : steps) {
        SetParam(overlay, step.param, step.value);
        EXPECT_EQ(engine.GetColor().GetPacked(), step.color) << step.param << " " << step.value;
        // Packing the four channels again must give the same number, so the packed colour and its
        // channels cannot drift apart unnoticed.
        EXPECT_EQ(quarn::Color::Pack(engine.GetColor().r, engine.GetColor().g, engine.GetColor().b,
                                     engine.GetColor().a),
                  step.color)
            << step.param << " " << step.value;
        EXPECT_EQ(engine.GetAlphaBlending(), step.blending) << step.param;
        // The overlay and its own material each report the flag, and a step has to change both.
        EXPECT_EQ(engine.GetOwnMaterial().GetAlphaBlending(), step.blending) << step.param;
    }
}

// Reads the defaults first, then changes one setting after another and looks through the same
// references. The handlers must therefore act on the existing overlay and material at once, with
// no update in between.
TEST(OverlayModifier, BlendAndAddressChoicesReachTheEngine)
{
    CBillBoardModifier overlay(nullptr);
    const quarn::Overlay& engine = overlay.GetOverlay();
    const quarn::Material& material = engine.GetOwnMaterial();
    EXPECT_EQ(material.GetSrcBlend(), 5u);
    EXPECT_EQ(material.GetDestBlend(), 6u);
    EXPECT_EQ(material.GetBlendOp(), 1u);
    SetParam(overlay, "Source blend mode", "Destination Color");
    SetParam(overlay, "Dest blend mode", "Zero");
    SetParam(overlay, "Blend operation", "Maximum");
    EXPECT_EQ(material.GetSrcBlend(), 9u);
    EXPECT_EQ(material.GetDestBlend(), 1u);
    EXPECT_EQ(material.GetBlendOp(), 5u);
    // Both modes travel together; one never chosen stays "none" until it is.
    SetParam(overlay, "U Address Mode", "Mirror");
    EXPECT_EQ(engine.GetAddressU(), 2u);
    // All bits set is the "none" value; V keeps it although the handler has just passed on both
    // modes.
    EXPECT_EQ(engine.GetAddressV(), std::uint32_t(-1));
    SetParam(overlay, "V Address Mode", "Mirror Once");
    EXPECT_EQ(engine.GetAddressU(), 2u);
    EXPECT_EQ(engine.GetAddressV(), 5u);
    SetParam(overlay, "Angle", "90");
    // The parameter is in degrees and the engine works in radians: 90 x pi / 180 = 1.5707964.
    EXPECT_FLOAT_EQ(engine.GetAngle(), 1.5707964f);
}

// A renderable modifier that counts who draws it.
class CCounted : public quarn::AbstractRenderableModifier<CCounted> {
public:
    explicit CCounted(IEntityFactory* factory) : AbstractRenderableModifier(factory) {}
    const Data::CTQString& GetTypeName() const override
    {
        // Static because the caller gets a reference that has to outlive the call.
        static const Data::CTQString type("Counted");
        return type;
    }
    quarn::IEffect* GetEffect() override { return nullptr; }
    bool Render(int, IModifier* requester) override
    {
        // A null requester means that the modifier drew itself from its own update; otherwise the
        // entry is the consumer that asked for it.
        requesters.push_back(requester);
        return true;
    }
    std::vector<IModifier*> requesters;
};

// The flag and the output target must change together when the input is connected, when its
// consumer is disabled or enabled, and when it is disconnected. The render texture is not updated
// here, so a new entry in the list could only come from the input drawing itself.
TEST(OverlayModifier, AFlaggedInputIsDrawnOnlyByItsConsumer)
{
    // Declared before its consumer, and so destroyed after it.
    CCounted input(nullptr);
    CRenderTextureModifier target(nullptr);
    int time = 0;
    input.Update(&time);
    ASSERT_EQ(input.requesters.size(), 1u);
    EXPECT_EQ(input.requesters[0], nullptr);

    target.SetInput(0, input.GetOutput(0));
    EXPECT_TRUE(input.renderedByConsumer);
    EXPECT_EQ(input.GetOutputTarget(), &target.GetRenderTarget());
    input.Update(&time);
    // Still the one entry from before the connection: with the flag set, the input's own update
    // draws nothing.
    EXPECT_EQ(input.requesters.size(), 1u);

    // A disabled consumer hands the input back to the screen.
    target.SetEnabled(false);
    EXPECT_FALSE(input.renderedByConsumer);
    EXPECT_EQ(input.GetOutputTarget(), nullptr);
    target.SetEnabled(true);
    EXPECT_TRUE(input.renderedByConsumer);
    EXPECT_EQ(input.GetOutputTarget(), &target.GetRenderTarget());

    // Disconnecting has to undo the flag and the target that enabling has just restored, or the
    // input would be left with nobody to draw it.
    target.SetInput(0, nullptr);
    EXPECT_FALSE(input.renderedByConsumer);
    EXPECT_EQ(input.GetOutputTarget(), nullptr);
}

// Consumer and input are both updated in each round, and the total number of entries shows that
// the input is drawn once per round. A double draw would make the count too high, a skipped one
// too low.
TEST(OverlayModifier, HandleInputDecidesWhoDrawsTheInput)
{
    CCounted input(nullptr);
    CBillBoardModifier overlay(nullptr);
    int time = 1500;
    overlay.SetInput(0, input.GetOutput(0));
    EXPECT_TRUE(input.renderedByConsumer);
    overlay.Update(&time);
    input.Update(&time);
    ASSERT_EQ(input.requesters.size(), 1u);
    // The list stores base pointers, so the overlay is converted to the same type before the
    // comparison.
    EXPECT_EQ(input.requesters[0], static_cast<IModifier*>(&overlay));

    SetParam(overlay, "Handle Input", "false");
    EXPECT_FALSE(input.renderedByConsumer);
    overlay.Update(&time);
    input.Update(&time);
    // One more entry, not two: the overlay no longer asks for its input, which now draws itself
    // with a null requester.
    ASSERT_EQ(input.requesters.size(), 2u);
    EXPECT_EQ(input.requesters[1], nullptr);

    // Handling is switched on again first, so that the disconnect is tried in the mode where the
    // consumer takes charge of its input.
    SetParam(overlay, "Handle Input", "true");
    overlay.SetInput(0, nullptr);
    EXPECT_FALSE(input.renderedByConsumer);
}

} // namespace

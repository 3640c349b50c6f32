// "Misc\Text" without a device: what the editor lists, and what each handler does to the
// font and the draw flags.
#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/TQDescribeParams.h"
#include "EditorRows.h"
#include "Modifier/CTextModifier.h"
#include "engine/font/Font2D.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// Brings up the shared texture manager before each test and releases it afterwards, so no font
// atlas registered by one test is found by the next. The tests keep their modifier in a local
// variable, which is destroyed when the test body ends and so before TearDown releases the
// manager.
class TextModifier : public ::testing::Test {
protected:
    void SetUp() override { quarn::TextureManager::Instance(); }
    void TearDown() override { quarn::TextureManager::Release(); }
};

TEST_F(TextModifier, ListsItsParametersAsTheEditorShowsThem)
{
    CTextModifier text(nullptr);
    // 0.1 as a float is 0.100000001490116..., printed to twelve digits.
    const std::vector<std::string> rows = {
        Row("Basic", kGroup, "<N/A>", "<N/A>"),
        Row("X-Pos", kFloat, "0.10000000149", kFloatRange),
        Row("Y-Pos", kFloat, "0.10000000149", kFloatRange),
        Row("Text", "class Tolvark::Data::CTQString", "Text", "<N/A>"),
        Row("Color", "class quarn::Color", "4294967295", "[0,4294967295]"),
        Row("Font Height", kInt, "20", kIntRange),
        Row("X Spacing", kInt, "0", kIntRange),
        Row("Flags", kGroup, "<N/A>", "<N/A>"),
        Row("Filtered", kBool, "true", "true,false"),
        Row("Bold", kBool, "false", "true,false"),
    };
    std::string expected;
    // Joined in order into one string, so that a missing, extra or reordered parameter fails the
    // comparison as surely as a wrong default.
    for (const std::string& row : rows)
        expected += row;
    Data::CTQString listing;
    DescribeParams(text.GetAnimatable()->GetParamBlock(), listing);
    EXPECT_EQ(listing.Str(), expected);
    EXPECT_EQ(text.GetTypeName().Str(), "Misc\\Text");
    EXPECT_EQ(text.GetInputCount(), 0u);
    EXPECT_EQ(text.GetOutputCount(), 0u);
}

TEST_F(TextModifier, StartsWithA20PointRegularArialAndFilteredDrawing)
{
    CTextModifier text(nullptr);
    const quarn::Font2D& font = text.GetFont();
    EXPECT_EQ(font.GetFace().Str(), "Arial");
    EXPECT_EQ(font.GetHeight(), 20);
    EXPECT_EQ(font.GetFlags(), 0);
    EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);
    // The two flag sets differ from the start: drawing is filtered (8) while the font has no style
    // flags (0).
    EXPECT_EQ(text.GetDrawFlags(), 8);
    EXPECT_TRUE(quarn::GetTextureManager()->HasRessource(font.GetTextureName()));
    // Without a device there is nothing to draw into, and that is no failure.
    const int t = 0;
    EXPECT_TRUE(text.Update(&t));
}

// Runs the steps on one modifier, so each expectation builds on the step before. Bold counts 1 and
// Filtered 8 in both flag sets: Bold on gives 8 + 1 = 9 for font and drawing, height 32 then drops
// the font to 0 while drawing keeps 9, and Filtered off leaves 1, which reaches the font again.
TEST_F(TextModifier, StyleAndHeightHandlersRebuildTheFont)
{
    struct Step {
        const char* param;
        const char* value;
        int height;
        int styleFlags;
        int drawFlags;
    };
    // A new height comes back regular until a style setting is made again.
    const Step steps[] = {
        {"Bold", "true", 20, 9, 9},  {"Font Height", "32", 32, 0, 9}, {"Filtered", "false", 32, 1, 1},
        {"Bold", "false", 32, 0, 0}, {"Filtered", "true", 32, 8, 8},  {"Font Height", "12", 12, 0, 8},
    };
    CTextModifier text(nullptr);
    // Taken once and read after every step, so the modifier has to rebuild this same font object
    // in place.
    const quarn::Font2D& font = text.GetFont();
    const Data::CTQString name = font.GetTextureName();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.param) + "=" + step.value);
        // Has to be read before the change; only the step from height 20 to 32 compares it with
        // the new width.
        const std::uint32_t before = font.GetAtlasWidth();
        SetParam(text, step.param, step.value);
        EXPECT_EQ(font.GetHeight(), step.height);
        EXPECT_EQ(font.GetFlags(), step.styleFlags);
        EXPECT_EQ(text.GetDrawFlags(), step.drawFlags);
        EXPECT_EQ(font.GetTextureName(), name) << "the atlas keeps its name";
        if (step.height == 32 && std::string(step.param) == "Font Height") {
            EXPECT_GT(font.GetAtlasWidth(), before);
        }
    }
}

TEST_F(TextModifier, SpacingSetsTheFontsExtraSpacingAndTheOthersChangeNothing)
{
    CTextModifier text(nullptr);
    SetParam(text, "X Spacing", "3");
    EXPECT_EQ(text.GetFont().GetExtraSpacing(), 3);
    SetParam(text, "X Spacing", "-4");
    EXPECT_EQ(text.GetFont().GetExtraSpacing(), -4);
    // "5" can be read as a float, a string and a colour number, so one value serves all four
    // parameters.
    for (const char* param : {"X-Pos", "Y-Pos", "Text", "Color"})
        SetParam(text, param, "5");
    EXPECT_EQ(text.GetFont().GetHeight(), 20);
    EXPECT_EQ(text.GetDrawFlags(), 8);
}

TEST_F(TextModifier, ABadHeightIsRefusedAndTheFontStays)
{
    CTextModifier text(nullptr);
    const std::uint32_t size = text.GetFont().GetAtlasWidth();
    // Height 0 must throw out of SetParam and cost nothing: the font still has its height of 20
    // and its old atlas width.
    EXPECT_THROW(SetParam(text, "Font Height", "0"), Data::Exceptions::CTQException);
    EXPECT_EQ(text.GetFont().GetHeight(), 20);
    EXPECT_EQ(text.GetFont().GetAtlasWidth(), size);
}

} // namespace

// Ribbon descriptions: what each statement makes, read back from the written file, and the
// line that is wrong in a bad description.
#include "RibbonText.h"

#include "engine/material/Material.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using pallomir::tools::ParseRibbonText;

TEST(RibbonText, DescribesMaterialsRibbonsCamerasAndLights)
{
    // The text mixes a whole-line comment with one trailing a key, so both must be skipped. Write
    // turns the parsed result into bytes, and the checks below look only at what RibbonFile::Read
    // makes of them.
    const std::vector<std::uint8_t> bytes = ParseRibbonText("# an arch\n"
                                                            "material gold 1 0.8 0\n"
                                                            "ribbon arch gold 0.3\n"
                                                            "key 0 -1.5 -1 0   # start\n"
                                                            "key 2 1.5 -1 0\n"
                                                            "camera 0 0 -5 0 0 0 0.9\n"
                                                            "light sun 1 1 1 0 10 0\n")
                                                .Write();
    const quarn::RibbonFile file = quarn::RibbonFile::Read(bytes.data(), bytes.size(), "arch.rbp");
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_EQ(file.materials[0]->GetName().Str(), "gold");
    // Alpha is the top byte and is FF although the text gives none; 1, 0.8 and 0 become FF, CC
    // (0.8 × 255 = 204) and 00.
    EXPECT_EQ(file.materials[0]->GetDiffuse().GetPacked(), 0xFFFFCC00u);
    ASSERT_EQ(file.ribbons.size(), 1u);
    const quarn::AnimatedRibbon& ribbon = *file.ribbons[0];
    EXPECT_EQ(ribbon.name, "arch");
    EXPECT_EQ(ribbon.material, "gold");
    EXPECT_FLOAT_EQ(ribbon.width, 0.3f);
    ASSERT_EQ(ribbon.Keys().size(), 2u);
    // Time 1 lies halfway between the keys at 0 and 2, so x is midway between -1.5 and 1.5.
    EXPECT_FLOAT_EQ(ribbon.PositionAt(1.0f).x, 0.0f);
    ASSERT_EQ(ribbon.Cameras().size(), 1u);
    EXPECT_FLOAT_EQ(ribbon.Cameras()[0]->GetFov(), 0.9f);
    ASSERT_EQ(ribbon.Lights().size(), 1u);
    EXPECT_FLOAT_EQ(ribbon.Lights()[0].position.y, 10.0f);
}

TEST(RibbonText, NamesTheLineThatIsWrong)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"key 0 0 0 0\n", "line 1: 'key' before the first ribbon"},
        {"ribbon a m 1\nkey 0 0 0\n", "line 2: 'key' takes 4 values, not 3"},
        {"ribbon a m x\n", "line 1: 'x' is not a number"},
        {"ribbon a m 1\nkey 1 0 0 0\nkey 0 1 0 0\n", "line 3: key earlier than the one before"},
        {"\n\nspin 1\n", "line 3: unknown statement 'spin'"},
        {"ribbon a m 1\nkey 0 0 0 0\n", "ribbon 'a' needs two keys at least"},
    };
    for (const auto& c : cases) {
        try {
            ParseRibbonText(c.text);
            // Reached only when the parser accepts a bad text.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

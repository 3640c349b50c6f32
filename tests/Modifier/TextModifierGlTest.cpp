// "Misc\Text" drawn on the offscreen device as the time line draws it: a golden picture of
// a styled two-line text, and what "Filtered" does to the samples.
#include "GfxTestSupport.h"
#include "Modifier/CTextModifier.h"
#include "OverlayScene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace pallomir::test;

namespace {

TEST(TextModifierPicture, StyledTwoLineTextMatchesItsGolden)
{
    OverlayScene scene(160, 100);
    ASSERT_TRUE(scene.Started());
    CTextModifier text(nullptr);
    const std::pair<const char*, const char*> params[] = {
        {"Text", "Pallomir\nText 42"}, {"X-Pos", "8"},   {"Y-Pos", "6"},     {"Color", "4294967040"},
        {"Font Height", "16"},         {"Bold", "true"}, {"X Spacing", "1"},
    };
    for (const auto& [name, value] : params)
        SetParameter(text, name, value);
    const Picture picture = scene.Frame({&text});
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("text_modifier", picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
    // Yellow on black: no blue anywhere, and the second line lies below the first.
    bool blue = false;
    int lastInkRow = -1;
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            blue |= (picture.At(x, y) & 0xFF) > 8;
            if ((picture.At(x, y) & 0xFF0000) > 0x080000) lastInkRow = int(y);
        }
    EXPECT_FALSE(blue);
    EXPECT_GT(lastInkRow, 6 + 2 * 16);
}

// White on black: each pixel shows one atlas texel's four-bit alpha (a multiple of 17) when
// sampled by point; between texels a filtered sample mixes two.
TEST(TextModifierPicture, FilteredMixesTexelsAndPointSamplingDoesNot)
{
    OverlayScene scene(160, 60);
    ASSERT_TRUE(scene.Started());
    CTextModifier text(nullptr);
    SetParameter(text, "Text", "Wave");
    SetParameter(text, "X-Pos", "10.5");
    SetParameter(text, "Y-Pos", "10.5");
    for (const char* filtered : {"false", "true"}) {
        SCOPED_TRACE(filtered);
        SetParameter(text, "Filtered", filtered);
        const Picture picture = scene.Frame({&text});
        std::set<std::uint32_t> offLevels;
        int ink = 0;
        for (std::uint32_t texel : picture.texels) {
            const std::uint32_t red = (texel >> 16) & 0xFF;
            ink += red > 0;
            if (red % 17 > 1 && red % 17 < 16) offLevels.insert(red);
        }
        EXPECT_GT(ink, 50);
        if (std::string(filtered) == "false") {
            EXPECT_TRUE(offLevels.empty()) << "e.g. " << (offLevels.empty() ? 0 : *offLevels.begin());
        } else {
            EXPECT_GT(offLevels.size(), 3u);
        }
    }
}

} // namespace

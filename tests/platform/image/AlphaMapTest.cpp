#include "platform/image/TQAlphaMap.h"
#include "platform/image/TQDxt.h"

#include <gtest/gtest.h>

#include <array>

using namespace Tolvark::Platform;

namespace {

using Bgra = std::array<int, 4>;

Bgra At(const CTQImage& image, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* p = image.Surface().Row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A 32-bit image whose pixel (x, y) is (b = x, g = y, r = 100, a = 7).
CTQImage Diffuse(std::uint32_t width, std::uint32_t height)
{
    CTQImage image(TQFMT_X8R8G8B8, width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.Surface().Row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 100;
            p[3] = 7;
        }
    return image;
}

// An L8 mask whose texel (x, y) is 10 * x + y.
CTQImage ByteMask(std::uint32_t width, std::uint32_t height)
{
    CTQImage image(TQFMT_L8, width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            image.Surface().Row(y)[x] = static_cast<std::uint8_t>(10 * x + y);
    return image;
}

} // namespace

TEST(AlphaMap, SmallerMaskIsSampledOverTheDiffuseImage)
{
    // A 4 x 4 mask over an 8 x 8 image: each mask texel covers two pixels each way.
    const CTQImage diffuse = Diffuse(8, 8);
    const TQImageResult result = TQCreateAlphaMap(&diffuse, ByteMask(4, 4));
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.image.GetFormat(), TQFMT_A8R8G8B8);
    ASSERT_EQ(result.image.GetWidth(), 8u);
    ASSERT_EQ(result.image.GetHeight(), 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(result.image, x, y), (Bgra{x, y, 100, 10 * (x / 2) + y / 2})) << x << "," << y;
}

TEST(AlphaMap, ColourMaskAveragesItsChannels)
{
    CTQImage mask(TQFMT_A8R8G8B8, 2, 1);
    const std::uint8_t texels[8] = {10, 20, 31, 99, 255, 255, 254, 0};
    std::copy(texels, texels + 8, mask.Surface().bytes.begin());
    const CTQImage diffuse = Diffuse(2, 1);
    const TQImageResult result = TQCreateAlphaMap(&diffuse, mask);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(At(result.image, 0, 0)[3], 20);  // (10 + 20 + 31) / 3 = 20.33
    EXPECT_EQ(At(result.image, 1, 0)[3], 254); // 764 / 3 = 254.67, truncated
}

TEST(AlphaMap, MaskAsItsOwnDiffuseTakesTheColour)
{
    const CTQImage mask = ByteMask(3, 2);
    const TQImageResult result = TQCreateAlphaMap(&mask, mask, TQAlphaMapColour{1.0f, 0.5f, 0.25f});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(At(result.image, 2, 1), (Bgra{63, 127, 255, 21}));
}

TEST(AlphaMap, WithoutDiffuseTheAlphaIsInverted)
{
    // Byte mode: black.
    const TQImageResult grey = TQCreateAlphaMap(nullptr, ByteMask(3, 2));
    ASSERT_TRUE(grey.Ok()) << grey.error;
    EXPECT_EQ(At(grey.image, 2, 1), (Bgra{0, 0, 0, 255 - 21}));

    // Colour mode: the mask's top-left colour everywhere.
    const CTQImage colour = Diffuse(3, 2); // alpha from (x + y + 100) / 3
    const TQImageResult tinted = TQCreateAlphaMap(nullptr, colour);
    ASSERT_TRUE(tinted.Ok()) << tinted.error;
    EXPECT_EQ(At(tinted.image, 2, 1), (Bgra{0, 0, 100, 255 - 34}));
}

TEST(AlphaMap, CompressedAndOddSizedInputsStayInside)
{
    // A DXT1 mask (8 x 8, four blocks): its texels, not its block bytes, give the alpha.
    CTQImage mask(TQFMT_DXT1, 8, 8);
    for (std::size_t block = 0; block < 4; ++block) {
        std::uint8_t* b = mask.Surface().bytes.data() + block * 8;
        b[0] = b[1] = 0xFF; // white, all indices 0
    }
    const CTQImage diffuse = Diffuse(16, 16);
    const TQImageResult fromBlocks = TQCreateAlphaMap(&diffuse, mask);
    ASSERT_TRUE(fromBlocks.Ok()) << fromBlocks.error;
    EXPECT_EQ(At(fromBlocks.image, 15, 15)[3], 255);

    // A diffuse image in a 16-bit format is widened before its colours are copied, and a
    // mask stepping by thirds never samples past its last texel.
    CTQImage wide(TQFMT_R5G6B5, 7, 5);
    for (std::uint8_t& byte : wide.Surface().bytes)
        byte = 0xFF;
    const TQImageResult odd = TQCreateAlphaMap(&wide, ByteMask(3, 2));
    ASSERT_TRUE(odd.Ok()) << odd.error;
    EXPECT_EQ(At(odd.image, 6, 4), (Bgra{255, 255, 255, 21}));
    EXPECT_EQ(At(odd.image, 0, 0), (Bgra{255, 255, 255, 0}));
}

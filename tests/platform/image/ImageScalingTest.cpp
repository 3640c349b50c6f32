/*
 * Pins the arithmetic of resizing and mip chains on images small enough to work out by hand. Row
 * and FirstChannel turn lists of numbers into 4-byte pixels and back, so an expectation is a plain
 * list. Values are compared exactly, so a change in rounding or sample position shows.
 */
#include "platform/image/TQImageScaling.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tolvark::Platform;

namespace {

// A one-row image whose pixels all have the given value in every byte.
CTQImage Row(const std::vector<std::uint8_t>& values)
{
    CTQImage image(TQFMT_A8R8G8B8, static_cast<std::uint32_t>(values.size()), 1);
    for (std::size_t x = 0; x < values.size(); ++x)
        for (int c = 0; c < 4; ++c)
            image.Surface().Row(0)[x * 4 + c] = values[x];
    return image;
}

std::vector<int> FirstChannel(const TQSurface& s)
{
    // One byte in four is read, so the surface must have 4-byte pixels.
    std::vector<int> values;
    for (std::uint32_t y = 0; y < s.height; ++y)
        for (std::uint32_t x = 0; x < s.width; ++x)
            values.push_back(s.Row(y)[x * 4]);
    return values;
}

} // namespace

TEST(ImageScaling, NextPowerOfTwo)
{
    // Zero gives 1 and a power of two stays as it is. Above 2^31 the answer stops at 2^31, since
    // the next power does not fit 32 bits.
    const std::uint32_t cases[][2] = {{0, 1},      {1, 1},       {2, 2},       {3, 4},
                                      {768, 1024}, {1024, 1024}, {1025, 2048}, {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(TQNextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(ImageScaling, LinearStretchSamplesPixelCentres)
{
    // The target centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp
    // to the edge pixels, and 255 * 0.25 = 63.75 becomes 64.
    const TQImageResult wide = TQResizeLinear(Row({0, 255}), 4, 1);
    ASSERT_TRUE(wide.Ok()) << wide.error;
    EXPECT_EQ(FirstChannel(wide.image.Surface()), (std::vector<int>{0, 64, 191, 255}));

    const CTQImage same = Row({5, 90, 200});
    const TQImageResult copy = TQResizeLinear(same, 3, 1);
    ASSERT_TRUE(copy.Ok());
    EXPECT_EQ(copy.image.Surface().bytes, same.Surface().bytes);

    const TQImageResult tall = TQResizeLinear(Row({100}), 2, 3);
    ASSERT_TRUE(tall.Ok());
    EXPECT_EQ(FirstChannel(tall.image.Surface()), (std::vector<int>(6, 100)));

    EXPECT_FALSE(TQResizeLinear(CTQImage(TQFMT_DXT1, 4, 4), 8, 8).Ok());
    EXPECT_FALSE(TQResizeLinear(same, 0, 4).Ok());
}

TEST(ImageScaling, MipChainAveragesBoxes)
{
    // The levels are 4 x 2, 2 x 1 and 1 x 1. The last has only two pixels to average, (25 + 45) /
    // 2 = 35, as the height is already 1.
    CTQImage image(TQFMT_X8R8G8B8, 4, 2);
    const int values[2][4] = {{0, 10, 20, 30}, {40, 50, 61, 70}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.Surface().Row(y)[x * 4] = static_cast<std::uint8_t>(values[y][x]);
    const TQImageResult chain = TQBuildMipChain(image, 0);
    ASSERT_TRUE(chain.Ok()) << chain.error;
    ASSERT_EQ(chain.image.GetLevels(), 3u);
    EXPECT_EQ(FirstChannel(chain.image.Surface(0, 0)), (std::vector<int>{0, 10, 20, 30, 40, 50, 61, 70}));
    EXPECT_EQ(FirstChannel(chain.image.Surface(0, 1)), (std::vector<int>{25, 45})); // 100/4, 181/4 rounded
    EXPECT_EQ(FirstChannel(chain.image.Surface(0, 2)), (std::vector<int>{35}));

    // Zero above asked for the full chain; a limit beyond its 3 levels is cut to 3.
    const TQImageResult limited = TQBuildMipChain(image, 2);
    ASSERT_TRUE(limited.Ok());
    EXPECT_EQ(limited.image.GetLevels(), 2u);
    EXPECT_EQ(TQBuildMipChain(image, 40).image.GetLevels(), 3u);
    EXPECT_FALSE(TQBuildMipChain(CTQImage(TQFMT_L8, 2, 2), 0).Ok());
}

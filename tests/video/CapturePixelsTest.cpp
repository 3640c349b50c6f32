/*
 * Checks the conversion of captured pictures, top row first, to tightly packed 24-bit rows stored
 * bottom row first. Picture builds a source whose bytes encode their own position, and the tests
 * compare the converted bytes with that formula or with a second conversion of the same picture.
 */
#include "video/CapturePixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarn;

namespace {

// Pixel (x, y) of a test picture, y counted from the top.
std::uint8_t Channel(int x, int y, int c)
{
    // For the sizes used here the value is unique to x, y and c and runs from 1 to 111, so a
    // misplaced byte shows and no picture byte equals the black fill of 0.
    return static_cast<std::uint8_t>(x * 16 + y * 4 + c + 1);
}

std::vector<std::uint8_t> Picture(int width, int height, int pitch, CapturePixelFormat format)
{
    const int bpp = CaptureBytesPerPixel(format);
    // Row padding keeps 0xEE and the fourth byte of a pixel gets 0x77. Both lie above the channel
    // values, so either one leaking into the output fails the comparison.
    std::vector<std::uint8_t> bytes(std::size_t(pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c)
                bytes[std::size_t(y) * pitch + std::size_t(x) * bpp + c] = c == 3 ? 0x77 : Channel(x, y, c);
    return bytes;
}

} // namespace

TEST(CapturePixels, TopDownPicturesBecomeBottomUpBgr)
{
    const struct {
        CapturePixelFormat format;
        int width, height, pitch;
        int dstWidth, dstHeight;
    } cases[] = {
        {CapturePixelFormat::BGRA32, 5, 3, 20, 5, 3},
        {CapturePixelFormat::BGRA32, 5, 3, 32, 5, 3}, // padded rows
        {CapturePixelFormat::BGR24, 5, 3, 15, 5, 3},
        {CapturePixelFormat::BGR24, 5, 3, 16, 5, 3},
        {CapturePixelFormat::BGRA32, 7, 4, 28, 5, 3}, // larger: cut off
        {CapturePixelFormat::BGR24, 3, 2, 9, 5, 3},   // smaller: black around
    };
    for (const auto& c : cases) {
        const auto picture = Picture(c.width, c.height, c.pitch, c.format);
        // Five pixels take 15 bytes a row, with no rounding up to a multiple of four. The 0x55
        // fill is above the highest value expected inside the target, 75, so bytes left unwritten
        // show, also where black is due.
        std::vector<std::uint8_t> out(std::size_t(c.dstWidth) * c.dstHeight * 3, 0x55);
        ConvertCaptureFrame(picture.data(), c.width, c.height, c.pitch, c.format, out.data(), c.dstWidth,
                            c.dstHeight);
        for (int y = 0; y < c.dstHeight; ++y)
            for (int x = 0; x < c.dstWidth; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const bool inside = x < c.width && y < c.height;
                    const std::uint8_t expected = inside ? Channel(x, y, ch) : 0;
                    // Row y from the top lands in row dstHeight - 1 - y: with three rows of 15
                    // bytes, the top row starts at byte 30.
                    ASSERT_EQ(out[(std::size_t(c.dstHeight - 1 - y) * c.dstWidth + x) * 3 + ch], expected)
                        << "case " << (&c - cases) << " x " << x << " y " << y;
                }
    }
}

TEST(CapturePixels, NegativePitchReadsRowsUpwards)
{
    // A bottom-up buffer handed over as its last row with a negative pitch is the same picture.
    const auto topDown = Picture(4, 3, 16, CapturePixelFormat::BGRA32);
    std::vector<std::uint8_t> bottomUp(topDown.size());
    // Swaps whole rows of 4 × 4 = 16 bytes; the order of pixels within a row stays.
    for (int y = 0; y < 3; ++y)
        std::copy_n(topDown.begin() + y * 16, 16, bottomUp.begin() + (2 - y) * 16);
    std::vector<std::uint8_t> a(4 * 3 * 3), b(4 * 3 * 3);
    ConvertCaptureFrame(topDown.data(), 4, 3, 16, CapturePixelFormat::BGRA32, a.data(), 4, 3);
    // The pointer names the top row of the picture, which is last in memory. With pitch -16 the
    // rows are read at offsets 32, 16 and 0.
    ConvertCaptureFrame(bottomUp.data() + 2 * 16, 4, 3, -16, CapturePixelFormat::BGRA32, b.data(), 4, 3);
    EXPECT_EQ(a, b);
}

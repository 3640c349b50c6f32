/*
 * Checks the image decoder with small PNG, BMP, TGA and JPEG files and with bytes altered by hand.
 * Expected pixels come from formulas or a table of block colours, so lossless files are compared
 * exactly and JPEG within a tolerance. A test reads a file with Data, may change the bytes, passes
 * them to Decode and reads the surface back through PixelAt, which hides the surface format. A
 * refused file must give an error and, where the tests look at it, an empty image.
 */
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>

using namespace Tolvark::Platform;
using pallomir::test::ReadFile;
using pallomir::test::SourcePath;

namespace {

using Rgba = std::array<int, 4>;

// The pattern make_images.py draws into the lossless files (5 x 3 pixels).
Rgba PatternPixel(int x, int y)
{
    // Over 5 x 3 pixels the values fit a byte: red 10 to 170, green 20 to 160, blue 5 to 189,
    // alpha from 255 down to 35. Red follows x and green follows y, so a mirrored, flipped or
    // transposed image does not match.
    return {40 * x + 10, 70 * y + 20, (x * y * 23 + 5) % 256, 255 - 50 * x - 10 * y};
}

int Grey(int x, int y)
{
    return 30 * x + 60 * y + 5;
}

std::string Data(const std::string& name)
{
    const std::string bytes = ReadFile(SourcePath("tests/platform/image/data/" + name));
    // ASSERT macros cannot be used in a function that returns a value, so an empty file is
    // recorded as a failure and the caller goes on with empty bytes.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

TQImageResult Decode(const std::string& bytes)
{
    return TQDecodeImage(bytes.data(), bytes.size());
}

// A pixel of a 32-bit or grey surface as r, g, b, a.
Rgba PixelAt(const CTQImage& image, int x, int y)
{
    // The offset counts in the format's own unit, so pixels of one, two and four bytes work. A
    // compressed format, whose unit is a block, must not come here.
    const std::uint8_t* p = image.Surface().Row(y) + x * TQFormatUnitBytes(image.GetFormat());
    switch (image.GetFormat()) {
    case TQFMT_L8:
        return {p[0], p[0], p[0], 255};
    case TQFMT_A8L8:
        return {p[0], p[0], p[0], p[1]};
    default:
        // The 32-bit formats lie in memory as blue, green, red, alpha. The fourth byte is returned
        // for X8R8G8B8 too, so comparing it with 255 also demands that the unused byte is filled.
        return {p[2], p[1], p[0], p[3]};
    }
}

} // namespace

TEST(ImageDecoder, LosslessFilesGiveTheirPixelsTopRowFirst)
{
    const std::function<Rgba(int, int)> rgb = [](int x, int y) {
        Rgba p = PatternPixel(x, y);
        p[3] = 255;
        return p;
    };
    const std::function<Rgba(int, int)> rgba = PatternPixel;
    const std::function<Rgba(int, int)> grey = [](int x, int y) {
        return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255};
    };
    const std::function<Rgba(int, int)> greyAlpha = [](int x, int y) {
        return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), PatternPixel(x, y)[3]};
    };
    // The surface format depends on the file type as well as the picture: grey.png stays L8, while
    // grey.bmp becomes X8R8G8B8, as does the palette PNG.
    struct Case {
        const char* file;
        TQImageFileType type;
        TQImageFormat format;
        bool alpha;
        // Only a reference is kept, so the functions named above must outlive the table.
        const std::function<Rgba(int, int)>& expected;
    } cases[] = {
        {"rgb.png", TQImageFileType::Png, TQFMT_X8R8G8B8, false, rgb},
        {"rgba.png", TQImageFileType::Png, TQFMT_A8R8G8B8, true, rgba},
        {"grey.png", TQImageFileType::Png, TQFMT_L8, false, grey},
        {"greyalpha.png", TQImageFileType::Png, TQFMT_A8L8, true, greyAlpha},
        {"palette.png", TQImageFileType::Png, TQFMT_X8R8G8B8, false, rgb},
        {"rgb.bmp", TQImageFileType::Bmp, TQFMT_X8R8G8B8, false, rgb},
        {"rgba.bmp", TQImageFileType::Bmp, TQFMT_A8R8G8B8, true, rgba},
        {"grey.bmp", TQImageFileType::Bmp, TQFMT_X8R8G8B8, false, grey},
        {"rgb.tga", TQImageFileType::Tga, TQFMT_X8R8G8B8, false, rgb},
        {"rgb_topdown.tga", TQImageFileType::Tga, TQFMT_X8R8G8B8, false, rgb},
        {"rgba.tga", TQImageFileType::Tga, TQFMT_A8R8G8B8, true, rgba},
        {"rgba_rle.tga", TQImageFileType::Tga, TQFMT_A8R8G8B8, true, rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TQImageResult result = Decode(Data(c.file));
        ASSERT_TRUE(result.Ok()) << result.error;
        const CTQImage& image = result.image;
        EXPECT_EQ(image.GetFileType(), c.type);
        EXPECT_EQ(image.GetFormat(), c.format) << TQFormatName(image.GetFormat());
        EXPECT_EQ(image.GetSourceHadAlpha(), c.alpha);
        // A wrong size ends the test here, because the pixel loop would read outside a smaller
        // surface.
        ASSERT_EQ(image.GetWidth(), 5u);
        ASSERT_EQ(image.GetHeight(), 3u);
        EXPECT_EQ(image.GetLevels(), 1u);
        EXPECT_FALSE(image.IsCube());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(image, x, y), c.expected(x, y)) << "pixel " << x << "," << y;
    }
}

TEST(ImageDecoder, JpegComesCloseToItsFlatBlocks)
{
    // One colour for each 8 x 8 quarter of the image: top left, top right, bottom left, bottom
    // right.
    const Rgba blocks[4] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {230, 230, 60, 255}};
    for (const char* file : {"blocks.jpg", "blocks_grey.jpg"}) {
        SCOPED_TRACE(file);
        const bool grey = std::string(file).find("grey") != std::string::npos;
        const TQImageResult result = Decode(Data(file));
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(result.image.GetFileType(), TQImageFileType::Jpeg);
        EXPECT_EQ(result.image.GetFormat(), grey ? TQFMT_L8 : TQFMT_X8R8G8B8);
        EXPECT_FALSE(result.image.GetSourceHadAlpha());
        ASSERT_EQ(result.image.GetWidth(), 16u);
        ASSERT_EQ(result.image.GetHeight(), 16u);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Pixel (9, 3) gives 0 * 2 + 1, the second colour; (3, 9) gives 1 * 2 + 0, the
                // third.
                Rgba expected = blocks[(y / 8) * 2 + x / 8];
                if (grey) {
                    // The weights add up to 1000, so the grey stays within a byte. The first block
                    // gives (59800 + 23480 + 4560) / 1000 = 87.
                    const int l = (expected[0] * 299 + expected[1] * 587 + expected[2] * 114) / 1000;
                    expected = {l, l, l, 255};
                }
                const Rgba actual = PixelAt(result.image, x, y);
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(actual[i], expected[i], 8) << "pixel " << x << "," << y << " channel " << i;
            }
        }
    }
}

TEST(ImageDecoder, ConversionToArgbKeepsPixelsAndAlphaChoice)
{
    const TQImageResult grey = Decode(Data("greyalpha.png"));
    ASSERT_TRUE(grey.Ok());
    const TQImageResult wide = TQConvertToArgb(grey.image);
    ASSERT_TRUE(wide.Ok()) << wide.error;
    EXPECT_EQ(wide.image.GetFormat(), TQFMT_A8R8G8B8);
    // At (4, 2) the grey is 245 and the alpha 35, so a conversion that filled alpha with 255 would
    // fail.
    EXPECT_EQ(PixelAt(wide.image, 4, 2), (Rgba{Grey(4, 2), Grey(4, 2), Grey(4, 2), PatternPixel(4, 2)[3]}));

    // A source without alpha becomes X8R8G8B8 instead of A8R8G8B8, so the format still tells that
    // there was none.
    const TQImageResult plain = TQConvertToArgb(Decode(Data("grey.png")).image);
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(plain.image.GetFormat(), TQFMT_X8R8G8B8);
    EXPECT_EQ(PixelAt(plain.image, 1, 1), (Rgba{Grey(1, 1), Grey(1, 1), Grey(1, 1), 255}));
}

TEST(ImageDecoder, BadDataFailsWithAText)
{
    // The last three hold just the opening bytes of their format: enough to be recognised, so the
    // error must name that format instead of calling it unknown.
    struct Case {
        std::string bytes;
        const char* expectedText;
    } cases[] = {
        {"", "image file is empty"},
        {"just some text that is no image", "unknown image format"},
        {"\x89PNG\r\n\x1A\n", "PNG image could not be decoded"},
        {"BM", "BMP image could not be decoded"},
        {"\xFF\xD8\xFF", "JPEG image could not be decoded"},
    };
    for (const Case& c : cases) {
        const TQImageResult result = Decode(c.bytes);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.error.find(c.expectedText), std::string::npos) << result.error;
        EXPECT_TRUE(result.image.IsEmpty());
    }
}

TEST(ImageDecoder, HugeDeclaredSizeIsRefused)
{
    // Both sizes become 0x00100000, which is 1048576 pixels. The replacement text is built with an
    // explicit length because it starts with a zero byte.
    std::string png = Data("rgb.png");
    // IHDR width and height (big-endian at 16 and 20), far beyond any texture.
    png.replace(16, 8, std::string("\x00\x10\x00\x00\x00\x10\x00\x00", 8));
    const TQImageResult result = Decode(png);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("PNG"), std::string::npos) << result.error;
}

TEST(ImageDecoder, JpegHuffmanTableWithTooManyCodesIsRefused)
{
    // More than 256 codes in one table would overrun the decoder's tables; such a file is
    // refused before it is decoded, wherever the table sits.
    const std::string jpeg = Data("blocks.jpg");
    // A table segment is two marker bytes, two length bytes, one byte for the table's class and
    // number, then 16 counts, one for each code length. The counts therefore start at + 5.
    const std::size_t dht = jpeg.find("\xFF\xC4");
    ASSERT_NE(dht, std::string::npos);
    // Sixteen bytes replace sixteen, so the segment's declared length still holds and only the
    // counts are wrong: 1024 codes in all.
    std::string damaged = jpeg;
    damaged.replace(dht + 5, 16, std::string(16, '\x40')); // 16 x 64 codes
    const TQImageResult result = Decode(damaged);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error, "JPEG image could not be decoded: corrupt Huffman table");

    const std::size_t lastDht = jpeg.rfind("\xFF\xC4");
    ASSERT_NE(lastDht, dht);
    // Starting again from the intact file leaves the earlier tables good, so the check has to walk
    // past them to reach the damaged one.
    damaged = jpeg;
    damaged.replace(lastDht + 5, 16, std::string(16, '\x40'));
    EXPECT_EQ(Decode(damaged).error, "JPEG image could not be decoded: corrupt Huffman table");
}

TEST(ImageDecoder, PngWithEmptyDataChunksDecodes)
{
    // Empty IDAT chunks are legal; one before the first real one must not upset the decoder.
    const std::string png = Data("rgba.png");
    // Length zero, type and checksum make 12 bytes; the size is passed because the text begins
    // with zero bytes.
    const std::string emptyIdat("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12);
    std::string padded = png;
    // 33 is the 8-byte signature plus 25 for the header chunk: 4 length, 4 type, 13 data, 4
    // checksum. The second position is counted from the end of the grown string, so this insertion
    // does not upset it.
    padded.insert(33, emptyIdat);                 // after the signature and the header chunk
    padded.insert(padded.size() - 12, emptyIdat); // before the end chunk
    const TQImageResult result = Decode(padded);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.image.Surface().bytes, Decode(png).image.Surface().bytes);
}

TEST(ImageDecoder, PngChunkLongerThanTheFileIsRefused)
{
    // A second IDAT declaring ~1 GB in a file of a few hundred bytes: the decoder would
    // reserve the declared size before finding the data missing.
    std::string png = Data("rgba.png");
    // 0x3FFFFFF0 declares 1073741808 bytes, yet only two data bytes stand before the end chunk.
    png.insert(png.size() - 12, std::string("\x3F\xFF\xFF\xF0IDAT\0\0", 10));
    const TQImageResult result = Decode(png);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error, "PNG image could not be decoded: a chunk runs past the end of the file");

    // The end chunk needs no checksum for the image to be whole.
    const std::string whole = Data("rgba.png");
    EXPECT_TRUE(Decode(whole.substr(0, whole.size() - 4)).Ok());
}

TEST(ImageDecoder, TruncatedAndDamagedFilesNeverReadOutside)
{
    // Every prefix of each file, and random damage: each decode either fails with a text or
    // gives a consistent image (a JPEG cut short still decodes to grey blocks). Run under
    // the address sanitizer, this is where reads outside the data would show.
    std::srand(7);
    for (const char* file : {"rgba.png", "palette.png", "rgb.bmp", "rgba.bmp", "grey.bmp", "rgb.tga",
                             "rgba_rle.tga", "blocks.jpg", "blocks_grey.jpg"}) {
        SCOPED_TRACE(file);
        const std::string bytes = Data(file);
        auto check = [](const std::string& data) {
            const TQImageResult result = Decode(data);
            if (!result.Ok()) {
                EXPECT_TRUE(result.image.IsEmpty());
                return;
            }
            const TQSurface& s = result.image.Surface();
            // The product is taken in size_t so that it cannot wrap in a narrower type.
            EXPECT_EQ(s.bytes.size(), std::size_t{s.pitch} * s.height);
        };
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // The prefix is a string of its own, so the bytes after the cut are not in the buffer
            // the decoder gets.
            const std::string prefix = bytes.substr(0, length);
            check(prefix);
        }
        for (int round = 0; round < 200; ++round) {
            // Each round starts from the whole file, so damage does not pile up. Up to three bytes
            // change, fewer if a position repeats or the new value equals the old. The position is
            // a remainder by the file size, which must not be zero.
            std::string damaged = bytes;
            for (int flips = 0; flips < 3; ++flips)
                damaged[std::rand() % damaged.size()] = static_cast<char>(std::rand());
            check(damaged);
        }
    }
}

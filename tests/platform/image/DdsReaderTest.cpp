/*
 * Feeds DDS files made by DdsBuilder to the reader and checks the decoded surfaces byte for byte,
 * or the error text when the file has to be refused. Well-formed files cover compressed mip
 * chains, cube maps and uncompressed layouts; the refusal table and the damage loops cover the
 * rest. Pixel data is mostly counting bytes, so a surface taken from the wrong offset shows up as
 * a wrong value. Some tests go on to the 32-bit conversion or enter through the general decoder
 * instead of the DDS reader.
 */
#include "DdsBuilder.h"

#include "platform/image/TQDdsReader.h"
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numeric>

using namespace Tolvark::Platform;
using pallomir::test::DdsBuilder;
using pallomir::test::kDdsAlpha;
using pallomir::test::kDdsLuminance;
using pallomir::test::kDdsLuminanceAlpha;
using pallomir::test::kDdsRgb;
using pallomir::test::kDdsRgba;

namespace {

TQImageResult Read(const DdsBuilder& builder)
{
    // The file's bytes are gone once this returns, so the result must not point into them.
    const std::string file = builder.Build();
    return TQReadDds(file.data(), file.size());
}

std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t start = 0)
{
    std::vector<std::uint8_t> bytes(count);
    // Values wrap to 0 after 255, which happens in the longer buffers: 288 bytes from 0 end at 31.
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    // Taking ints spares the tables a cast per value; each is cut to its low eight bits.
    return std::vector<std::uint8_t>(values.begin(), values.end());
}

} // namespace

TEST(DdsReader, CompressedMipChainsStayCompressed)
{
    struct Case {
        const char* code;
        TQImageFormat format;
        std::uint32_t blockBytes;
        bool alpha;
    } cases[] = {
        {"DXT1", TQFMT_DXT1, 8, false}, {"DXT3", TQFMT_DXT3, 16, true}, {"DXT5", TQFMT_DXT5, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // 12 x 8 with four levels: 3x2 blocks, 2x1 (6x4), 1x1 (3x2), 1x1 (1x1).
        DdsBuilder dds;
        dds.FourCC(c.code).Mips(4);
        dds.width = 12;
        dds.height = 8;
        // Partial blocks count as whole ones: 12 x 8 needs 3 * 2 = 6, and 3 x 2 still needs 1. The
        // sum, 10, sizes the data below, 80 bytes for DXT1 and 160 for the other two.
        const std::uint32_t blocks[4] = {6, 2, 1, 1};
        dds.data = Counting(c.blockBytes * 10);
        const TQImageResult result = Read(dds);
        ASSERT_TRUE(result.Ok()) << result.error;
        const CTQImage& image = result.image;
        // The format's numeric value must itself be the four-character code, first character
        // lowest.
        EXPECT_EQ(static_cast<std::uint32_t>(image.GetFormat()),
                  static_cast<std::uint32_t>(c.code[0]) | c.code[1] << 8 | c.code[2] << 16 | c.code[3] << 24);
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_EQ(TQFormatName(image.GetFormat()), c.code);
        // DXT1 is expected to report no alpha, although its blocks can hold transparent texels.
        EXPECT_EQ(image.GetSourceHadAlpha(), c.alpha);
        EXPECT_EQ(image.GetFileType(), TQImageFileType::Dds);
        ASSERT_EQ(image.GetLevels(), 4u);
        const std::uint32_t widths[4] = {12, 6, 3, 1}, heights[4] = {8, 4, 2, 1};
        // Levels lie back to back in the file, largest first, so a running offset finds each one.
        std::size_t offset = 0;
        for (std::uint32_t level = 0; level < 4; ++level) {
            const TQSurface& s = image.Surface(0, level);
            EXPECT_EQ(s.width, widths[level]);
            EXPECT_EQ(s.height, heights[level]);
            ASSERT_EQ(s.bytes.size(), blocks[level] * c.blockBytes) << "level " << level;
            EXPECT_EQ(s.bytes, std::vector<std::uint8_t>(dds.data.begin() + offset,
                                                         dds.data.begin() + offset + s.bytes.size()));
            offset += s.bytes.size();
        }
    }
}

TEST(DdsReader, CubeMapFacesInFileOrder)
{
    DdsBuilder dds;
    dds.FourCC("DXT1").Mips(3).Cube(); // 4x4, 2x2, 1x1: one block each
    // The file stores all levels of one face before the next face. Start values face * 30 + level
    // * 8 differ for all 18 blocks and end at 5 * 30 + 2 * 8 = 166, so they fit a byte and the
    // first byte identifies the block.
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level) {
            const auto block = Counting(8, static_cast<std::uint8_t>(face * 30 + level * 8));
            dds.data.insert(dds.data.end(), block.begin(), block.end());
        }
    const TQImageResult result = Read(dds);
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_TRUE(result.image.IsCube());
    ASSERT_EQ(result.image.GetLevels(), 3u);
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t level = 0; level < 3; ++level)
            EXPECT_EQ(result.image.Surface(face, level).bytes[0], face * 30 + level * 8);

    // Converted to 32 bits (the path for drivers without compressed textures), every face
    // and level comes along.
    const TQImageResult argb = TQConvertToArgb(result.image);
    ASSERT_TRUE(argb.Ok()) << argb.error;
    EXPECT_EQ(argb.image.GetFormat(), TQFMT_A8R8G8B8);
    EXPECT_EQ(argb.image.GetFaces(), 6u);
    // The last level is 1 x 1, so its 8-byte block shrinks to a single 4-byte pixel.
    EXPECT_EQ(argb.image.Surface(5, 2).bytes.size(), 4u);
}

TEST(DdsReader, UncompressedFormatsAreKeptOrConverted)
{
    // Masks apply to the pixel read as a little-endian number. In A4L4, 0x3C splits into luminance
    // 0xC and alpha 0x3, each widened by repeating the nibble to 0xCC and 0x33. In L16, bytes FF
    // 80 mean 0x80FF, of which the high byte 0x80 stays. In A2R10G10B10, the value 0xC00003FF has
    // full blue and full alpha, hence 255, 0, 0, 255. Layouts without an alpha mask that end up as
    // X8R8G8B8 get 255 in the fourth byte, whatever the file held there.
    struct Case {
        const char* name;
        std::uint32_t flags, bits, r, g, b, a;
        std::vector<std::uint8_t> pixel; // one pixel as stored in the file
        TQImageFormat format;
        std::vector<std::uint8_t> expected; // the same pixel as stored in the image
        bool alpha;
    } cases[] = {
        {"A8R8G8B8", kDdsRgba, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes({1, 2, 3, 4}), TQFMT_A8R8G8B8,
         Bytes({1, 2, 3, 4}), true},
        {"X8R8G8B8", kDdsRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, Bytes({1, 2, 3, 0}), TQFMT_X8R8G8B8,
         Bytes({1, 2, 3, 255}), false},
        {"A8B8G8R8", kDdsRgba, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, Bytes({1, 2, 3, 4}), TQFMT_A8R8G8B8,
         Bytes({3, 2, 1, 4}), true},
        {"X8B8G8R8", kDdsRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0, Bytes({1, 2, 3, 9}), TQFMT_X8R8G8B8,
         Bytes({3, 2, 1, 255}), false},
        {"R8G8B8", kDdsRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, Bytes({10, 20, 30}), TQFMT_X8R8G8B8,
         Bytes({10, 20, 30, 255}), false},
        {"R5G6B5", kDdsRgb, 16, 0xF800, 0x7E0, 0x1F, 0, Bytes({0x34, 0x12}), TQFMT_R5G6B5,
         Bytes({0x34, 0x12}), false},
        {"A1R5G5B5", kDdsRgba, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, Bytes({0x34, 0x92}), TQFMT_A1R5G5B5,
         Bytes({0x34, 0x92}), true},
        {"A4R4G4B4", kDdsRgba, 16, 0xF00, 0xF0, 0xF, 0xF000, Bytes({0x34, 0x12}), TQFMT_A4R4G4B4,
         Bytes({0x34, 0x12}), true},
        {"L8", kDdsLuminance, 8, 0xFF, 0, 0, 0, Bytes({77}), TQFMT_L8, Bytes({77}), false},
        {"A8L8", kDdsLuminanceAlpha, 16, 0xFF, 0, 0, 0xFF00, Bytes({77, 88}), TQFMT_A8L8, Bytes({77, 88}),
         true},
        {"A4L4", kDdsLuminanceAlpha, 8, 0x0F, 0, 0, 0xF0, Bytes({0x3C}), TQFMT_A8L8, Bytes({0xCC, 0x33}),
         true},
        {"L16", kDdsLuminance, 16, 0xFFFF, 0, 0, 0, Bytes({0xFF, 0x80}), TQFMT_L8, Bytes({0x80}), false},
        {"A8", kDdsAlpha, 8, 0, 0, 0, 0xFF, Bytes({200}), TQFMT_A8, Bytes({200}), true},
        {"A2R10G10B10", kDdsRgba, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, Bytes({0xFF, 0x03, 0x00, 0xC0}),
         TQFMT_A8R8G8B8, Bytes({255, 0, 0, 255}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 x 2 pixels, all the same, so that row length and order both matter.
        DdsBuilder dds;
        dds.Masks(c.flags, c.bits, c.r, c.g, c.b, c.a);
        dds.width = 3;
        dds.height = 2;
        // Rows follow each other without padding, even the 9-byte rows of the 24-bit case.
        for (int i = 0; i < 6; ++i)
            dds.data.insert(dds.data.end(), c.pixel.begin(), c.pixel.end());
        const TQImageResult result = Read(dds);
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(result.image.GetFormat(), c.format) << TQFormatName(result.image.GetFormat());
        EXPECT_EQ(result.image.GetSourceHadAlpha(), c.alpha);
        const TQSurface& s = result.image.Surface();
        // Image rows are packed too: pitch is exactly three pixels, with no alignment added.
        ASSERT_EQ(s.pitch, 3 * c.expected.size());
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(std::vector<std::uint8_t>(s.Row(y) + x * c.expected.size(),
                                                    s.Row(y) + (x + 1) * c.expected.size()),
                          c.expected)
                    << "pixel " << x << "," << y;
    }
}

TEST(DdsReader, RefusesWhatItCannotRepresent)
{
    auto base = [] {
        DdsBuilder dds;
        dds.FourCC("DXT1");
        // A 4 x 4 DXT1 image needs only 8 bytes. The 144 given here also cover a cube with three
        // levels, so most cases below cannot be refused just for lack of data.
        dds.data = Counting(8 * 6 * 3);
        return dds;
    };
    // Each case spoils one aspect of the good file and names a piece of the message it must cause,
    // so a refusal for some other reason does not pass.
    struct Case {
        const char* name;
        std::function<void(DdsBuilder&)> damage;
        const char* expectedText;
    } cases[] = {
        {"volume",
         [](DdsBuilder& d) {
             d.caps2 = 0x200000;
             d.depth = 4;
             d.flags |= 0x800000;
         },
         "volume"},
        {"partial cube", [](DdsBuilder& d) { d.caps2 = 0x200 | 0x400 | 0x800; }, "all six"},
        {"oblong cube",
         [](DdsBuilder& d) {
             // Six faces of 4 x 8 take 6 * 16 = 96 bytes, which the data covers, so the shape is
             // the only thing wrong.
             d.Cube();
             d.height = 8;
         },
         "square"},
        {"dx10 header", [](DdsBuilder& d) { d.FourCC("DX10"); }, "DX10"},
        {"unknown fourcc", [](DdsBuilder& d) { d.FourCC("ATI2"); }, "'ATI2'"},
        {"numeric fourcc",
         [](DdsBuilder& d) {
             // Set directly, as FourCC() wants four characters. The bytes 113, 0, 0, 0 are not
             // readable text, so the message has to give the number.
             d.pfFlags = 0x4;
             d.fourCC = 113;
         },
         "113"},
        {"odd bit count", [](DdsBuilder& d) { d.Masks(kDdsRgb, 12, 0xF00, 0xF0, 0xF, 0); }, "bit count 12"},
        {"mask too wide", [](DdsBuilder& d) { d.Masks(kDdsRgb, 16, 0xFF0000, 0xFF00, 0xFF, 0); },
         "bit masks"},
        {"missing mask", [](DdsBuilder& d) { d.Masks(kDdsRgb, 16, 0xF800, 0, 0x1F, 0); }, "bit masks"},
        {"bump map", [](DdsBuilder& d) { d.Masks(0x80000, 16, 0xFF, 0xFF00, 0, 0); },
         "unsupported DDS pixel format"},
        {"zero width", [](DdsBuilder& d) { d.width = 0; }, "no pixels"},
        {"giant", [](DdsBuilder& d) { d.width = 1u << 20; }, "too large"},
        {"too many mips", [](DdsBuilder& d) { d.Mips(4); }, "at most 3"},
        {"header size", [](DdsBuilder& d) { d.headerSize = 24; }, "wrong size"},
        {"missing pixels",
         [](DdsBuilder& d) {
             // The top level alone needs 16 * 16 blocks of 8 bytes, 2048 against the 144 present.
             d.Mips(3);
             d.width = d.height = 64;
         },
         "truncated"},
        {"huge mip count", [](DdsBuilder& d) { d.Mips(0xFFFFFFFF); }, "mip levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder per case, so that changes do not add up.
        DdsBuilder dds = base();
        c.damage(dds);
        const TQImageResult result = Read(dds);
        ASSERT_FALSE(result.Ok());
        EXPECT_NE(result.error.find(c.expectedText), std::string::npos) << result.error;
        // A failed read must not hand out a partly filled image.
        EXPECT_TRUE(result.image.IsEmpty());
    }
}

TEST(DdsReader, EveryPrefixAndRandomDamageFailsCleanly)
{
    DdsBuilder cube;
    cube.FourCC("DXT5").Mips(3).Cube();
    // Exactly the bytes needed, 16 for each of 3 levels on 6 faces. With even one spare byte, the
    // longest prefix below would still decode and the test would fail.
    cube.data = Counting(16 * 6 * 3);
    DdsBuilder masked;
    masked.Masks(kDdsRgba, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000).Mips(2);
    masked.width = 4;
    masked.height = 2;
    // 4 x 2 and 2 x 1 pixels, 10 in all at 4 bytes each, again with nothing to spare.
    masked.data = Counting(4 * (8 + 2));
    // A fixed seed makes a failing round repeatable with the same C library.
    std::srand(11);
    for (const DdsBuilder* builder : {&cube, &masked}) {
        const std::string file = builder->Build();
        ASSERT_TRUE(TQReadDds(file.data(), file.size()).Ok());
        for (std::size_t length = 0; length < file.size(); ++length) {
            // A copy of exactly that length, so that the sanitizer sees any read past it.
            const std::vector<char> prefix(file.begin(), file.begin() + length);
            // Goes through the general decoder, which must also cope with prefixes too short to
            // hold the magic. At length 0 the pointer may be null.
            const TQImageResult result = TQDecodeImage(prefix.data(), prefix.size());
            EXPECT_FALSE(result.Ok()) << "length " << length;
            EXPECT_FALSE(result.error.empty());
        }
        for (int round = 0; round < 500; ++round) {
            // Two random bytes are written at offsets 4 to 127, that is anywhere in the header but
            // never in the magic, so the reader gets as far as parsing fields.
            std::vector<char> damaged(file.begin(), file.end());
            for (int flips = 0; flips < 2; ++flips)
                damaged[4 + std::rand() % 124] = static_cast<char>(std::rand());
            const TQImageResult result = TQReadDds(damaged.data(), damaged.size());
            // Refusing is fine, and so is accepting, since some changes do no harm. An accepted
            // image must be consistent, though.
            if (!result.Ok()) continue;
            const CTQImage& image = result.image;
            for (std::uint32_t face = 0; face < image.GetFaces(); ++face)
                for (std::uint32_t level = 0; level < image.GetLevels(); ++level) {
                    const TQSurface& s = image.Surface(face, level);
                    // The row count depends on the format because a compressed surface stores one
                    // row of blocks for up to four rows of texels.
                    EXPECT_EQ(s.bytes.size(), std::size_t{s.pitch} * TQRowCount(image.GetFormat(), s.height));
                }
            EXPECT_TRUE(TQConvertToArgb(image).Ok());
        }
    }
}

TEST(DdsReader, DecoderRecognisesDdsByItsMagic)
{
    DdsBuilder dds;
    dds.FourCC("DXT1");
    dds.data = Counting(8);
    const std::string file = dds.Build();
    const TQImageResult result = TQDecodeImage(file.data(), file.size());
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.image.GetFormat(), TQFMT_DXT1);
    // Three bytes cannot hold the four-byte magic, even though they match its start.
    EXPECT_FALSE(TQReadDds("DDS", 3).Ok());
    // Four bytes are also too few for a header, so this exact text requires the magic to be judged
    // before the length.
    EXPECT_EQ(TQReadDds("PNG!", 4).error, "not a DDS file");
}

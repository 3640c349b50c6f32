/*
 * Checks the DXT block decoder against texels worked out by hand, then against blocks from stb's
 * encoder. ColourBlock and Interpolated5Alpha pack end points and indices into block bytes, and
 * Decode unpacks one block into r, g, b, a texels for comparison. The hand-made cases pin down
 * exact rounding and the choice between palette modes, which depends on the order of the end
 * points. One test decodes a whole surface to check block placement, cropping and refusals.
 */
#include "platform/image/TQDxt.h"

#include <cstring> // stb_dxt uses memcpy without including it

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

using namespace Tolvark::Platform;

namespace {

using Texel = std::array<int, 4>; // r, g, b, a

std::vector<std::uint8_t> ColourBlock(std::uint16_t c0, std::uint16_t c1, const int (&indices)[16])
{
    std::uint32_t bits = 0;
    // Two bits per texel, texel 0 lowest: a first row of 0, 1, 2, 3 becomes the byte 0xE4.
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<std::uint32_t>(indices[i]) << (2 * i);
    return {static_cast<std::uint8_t>(c0),         static_cast<std::uint8_t>(c0 >> 8),
            static_cast<std::uint8_t>(c1),         static_cast<std::uint8_t>(c1 >> 8),
            static_cast<std::uint8_t>(bits),       static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::vector<std::uint8_t> Interpolated5Alpha(std::uint8_t a0, std::uint8_t a1, const int (&indices)[16])
{
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices make 48 bits, the six bytes pushed below. Some cross a byte border, as
    // texel 2 does with bits 6 to 8, so they are gathered in one 64-bit number first.
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<std::uint64_t>(indices[i]) << (3 * i);
    std::vector<std::uint8_t> block = {a0, a1};
    for (int i = 0; i < 6; ++i)
        block.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return block;
}

std::array<Texel, 16> Decode(TQImageFormat format, const std::vector<std::uint8_t>& block)
{
    std::uint8_t bgra[64];
    TQDecodeDxtBlock(format, block.data(), bgra);
    std::array<Texel, 16> texels;
    // The decoder writes b, g, r, a; swapping here lets expectations read as r, g, b, a.
    for (int i = 0; i < 16; ++i)
        texels[i] = {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i], bgra[4 * i + 3]};
    return texels;
}

// Uses each index four times, in rows that differ, so swapped rows or a reversed bit order would
// show.
const int kRamp[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};

} // namespace

TEST(Dxt, FourColourBlockInterpolatesThirds)
{
    // Red (0xF800) over blue (0x001F): the first colour is greater, so four opaque colours.
    const auto t = Decode(TQFMT_DXT1, ColourBlock(0xF800, 0x001F, kRamp));
    // Index 2 is two thirds of the first colour and one third of the second: 2 * 255 / 3 = 170 red
    // and 255 / 3 = 85 blue. Index 3 is the reverse.
    const Texel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, nearRed{170, 0, 85, 255},
        nearBlue{85, 0, 170, 255};
    const Texel expected[4] = {red, blue, nearRed, nearBlue};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t[i], expected[kRamp[i]]) << "texel " << i;
}

TEST(Dxt, Dxt1ThreeColourBlockHasTransparentBlack)
{
    // Blue (0x001F) not greater than red (0xF800): three colours and a transparent texel.
    const auto t = Decode(TQFMT_DXT1, ColourBlock(0x001F, 0xF800, kRamp));
    // Index 2 is the plain average, 255 / 2 cut to 127, and index 3 has alpha 0.
    const Texel expected[4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t[i], expected[kRamp[i]]) << "texel " << i;
    // Equal end points take the three-colour path too.
    EXPECT_EQ(Decode(TQFMT_DXT1, ColourBlock(0x07E0, 0x07E0, kRamp))[3], (Texel{0, 0, 0, 0}));
}

TEST(Dxt, Dxt3ExplicitAlphaAndAlwaysFourColours)
{
    std::vector<std::uint8_t> block;
    for (int i = 0; i < 8; ++i) // texel 2i gets alpha nibble 2i, texel 2i+1 gets 2i+1
        block.push_back(static_cast<std::uint8_t>((2 * i) | (2 * i + 1) << 4));
    const auto colours = ColourBlock(0x001F, 0xF800, kRamp); // would be three-colour in DXT1
    block.insert(block.end(), colours.begin(), colours.end());
    // Both formats share one block layout, and the decoder must return the same texels for both.
    for (TQImageFormat format : {TQFMT_DXT3, TQFMT_DXT2}) {
        const auto t = Decode(format, block);
        const Texel rgb[4] = {{0, 0, 255, 0}, {255, 0, 0, 0}, {85, 0, 170, 0}, {170, 0, 85, 0}};
        for (int i = 0; i < 16; ++i) {
            Texel expected = rgb[kRamp[i]];
            // Widens a nibble to a byte: 15 * 17 = 255.
            expected[3] = i * 17;
            EXPECT_EQ(t[i], expected) << "texel " << i;
        }
    }
}

TEST(Dxt, Dxt5EightAndSixAlphaModes)
{
    const int indices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    // Equal end points would make index 3 transparent black in DXT1; here the colour must stay
    // white.
    const auto colours = ColourBlock(0xFFFF, 0xFFFF, kRamp); // white whatever the index
    // With a0 > a1 there are six steps between the ends: index 2 is (6 * 255 + 0) / 7 = 218.
    // Otherwise there are four, (4 * 20 + 200) / 5 = 56, and indices 6 and 7 mean 0 and 255. Equal
    // values take the second path.
    struct Case {
        std::uint8_t a0, a1;
        int palette[8];
    } cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {20, 200, {20, 200, 56, 92, 128, 164, 0, 255}},
        {90, 90, {90, 90, 90, 90, 90, 90, 0, 255}},
    };
    for (const Case& c : cases) {
        auto block = Interpolated5Alpha(c.a0, c.a1, indices);
        block.insert(block.end(), colours.begin(), colours.end());
        for (TQImageFormat format : {TQFMT_DXT5, TQFMT_DXT4}) {
            const auto t = Decode(format, block);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(t[i], (Texel{255, 255, 255, c.palette[indices[i]]}))
                    << "a0 " << int(c.a0) << " a1 " << int(c.a1) << " texel " << i;
        }
    }
}

TEST(Dxt, SurfaceCropsPartialBlocksAndRefusesShortData)
{
    // 6 x 5 texels: 2 x 2 blocks, each a single colour (index 0) so that placement shows.
    const std::uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    TQSurface blocks;
    blocks.width = 6;
    blocks.height = 5;
    // Counts bytes per row of blocks, 2 * 8, not per row of texels.
    blocks.pitch = 16;
    const int zero[16] = {};
    for (std::uint16_t c : colours) {
        const auto block = ColourBlock(c, 0, zero);
        blocks.bytes.insert(blocks.bytes.end(), block.begin(), block.end());
    }
    TQSurface out;
    ASSERT_TRUE(TQDecompressDxt(TQFMT_DXT1, blocks, out));
    ASSERT_EQ(out.pitch, 24u);
    ASSERT_EQ(out.bytes.size(), 24u * 5);
    auto pixel = [&out](int x, int y) {
        const std::uint8_t* p = out.Row(y) + 4 * x;
        return Texel{p[2], p[1], p[0], p[3]};
    };
    // These texels sit next to block borders: (3, 3) is the last of the first block, (4, 0) the
    // first of the second, and (0, 4) and (5, 4) lie in the cropped bottom row.
    EXPECT_EQ(pixel(3, 3), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(4, 0), (Texel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(0, 4), (Texel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(5, 4), (Texel{255, 255, 255, 255}));

    // Leaves 31 of the 32 bytes needed; one missing byte is enough to be refused.
    blocks.bytes.pop_back();
    EXPECT_FALSE(TQDecompressDxt(TQFMT_DXT1, blocks, out));
    EXPECT_FALSE(TQDecompressDxt(TQFMT_A8R8G8B8, blocks, out));
}

TEST(Dxt, DecodesWhatAnIndependentEncoderMade)
{
    // Four colours on one line (what a block can hold) and an alpha ramp, compressed by
    // stb's encoder: decoding must come back close to the source (5:6:5 end points and
    // eight alpha steps over the range leave a few levels of error).
    unsigned char rgba[64];
    for (int i = 0; i < 16; ++i) {
        const int t = (i * 7) % 4; // 0..3, scattered over the block
        rgba[4 * i + 0] = static_cast<unsigned char>(40 + 60 * t);
        rgba[4 * i + 1] = static_cast<unsigned char>(200 - 45 * t);
        rgba[4 * i + 2] = static_cast<unsigned char>(90 + 15 * t);
        rgba[4 * i + 3] = static_cast<unsigned char>(100 + 7 * i);
    }
    struct Case {
        TQImageFormat format;
        int alpha;
        bool alphaKept;
    } cases[] = {{TQFMT_DXT1, 0, false}, {TQFMT_DXT5, 1, true}};
    for (const Case& c : cases) {
        // Room for the larger case: the encoder writes 8 bytes without alpha and 16 with it.
        unsigned char block[16];
        stb_compress_dxt_block(block, rgba, c.alpha, STB_DXT_HIGHQUAL);
        std::uint8_t bgra[64];
        TQDecodeDxtBlock(c.format, block, bgra);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(bgra[4 * i + 2], rgba[4 * i + 0], 12) << "texel " << i;
            EXPECT_NEAR(bgra[4 * i + 1], rgba[4 * i + 1], 12) << "texel " << i;
            EXPECT_NEAR(bgra[4 * i + 0], rgba[4 * i + 2], 12) << "texel " << i;
            // The DXT1 block has to decode as opaque, so a wrong turn into the three-colour mode
            // would show as alpha 0.
            EXPECT_NEAR(bgra[4 * i + 3], c.alphaKept ? rgba[4 * i + 3] : 255, 12) << "texel " << i;
        }
    }
}

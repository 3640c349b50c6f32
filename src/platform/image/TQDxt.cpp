/*
 * Turns 4x4 S3TC blocks into plain 32-bit pixels. The surface routine first checks that the block
 * data is large enough, then decodes one block at a time into a 64-byte buffer and copies the part
 * that lies inside the picture. A block is decoded in two passes over sixteen texels: colours
 * first, which also write an alpha, then a separate alpha half over it where the format has one.
 * Nothing is kept between calls.
 */
#include "platform/image/TQDxt.h"

#include <algorithm>
#include <cstring>

namespace Tolvark::Platform {
namespace {

struct Bgra {
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
};

std::uint16_t ReadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

Bgra Expand565(std::uint16_t c)
{
    const int r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    // Copying the top bits into the low ones makes the range reach both ends: 31 gives 248 | 7 =
    // 255, 16 gives 128 | 4 = 132, and 0 stays 0.
    return Bgra{static_cast<std::uint8_t>(b5 << 3 | b5 >> 2), static_cast<std::uint8_t>(g6 << 2 | g6 >> 4),
                static_cast<std::uint8_t>(r5 << 3 | r5 >> 2), 255};
}

Bgra Mix(const Bgra& x, const Bgra& y, int wx, int wy)
{
    const int d = wx + wy;
    return Bgra{static_cast<std::uint8_t>((wx * x.b + wy * y.b) / d),
                static_cast<std::uint8_t>((wx * x.g + wy * y.g) / d),
                static_cast<std::uint8_t>((wx * x.r + wy * y.r) / d), 255};
}

// The colour half of every block: two 5:6:5 end points and 2-bit indices.
void DecodeColours(const std::uint8_t* block, bool allowThreeColours, Bgra texels[16])
{
    const std::uint16_t c0 = ReadLe16(block), c1 = ReadLe16(block + 2);
    Bgra palette[4];
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    // The raw 16-bit words are compared, not the expanded colours, because their order selects the
    // mode. Equal words count as three-colour mode when that is allowed. In four-colour mode
    // channel values 255 and 0 give 170 and 85 in between.
    if (c0 > c1 || !allowThreeColours) {
        palette[2] = Mix(palette[0], palette[1], 2, 1);
        palette[3] = Mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1);
        palette[3] = Bgra{0, 0, 0, 0};
    }
    // Texel 0 takes the lowest two bits and texel 15 the highest two.
    const std::uint32_t indices = ReadLe32(block + 4);
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const std::uint8_t* block, Bgra texels[16])
{
    for (int i = 0; i < 16; ++i) {
        // The low nibble of a byte belongs to the earlier texel, so byte 0xF0 gives texel 0 alpha
        // 0 and texel 1 alpha 255. Multiplying by 17 maps 0 to 15 onto 0 to 255 exactly.
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        texels[i].a = static_cast<std::uint8_t>(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, Bgra texels[16])
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // The order of the end points selects the mode. With 255 and 0 the six steps between run from
    // 1530 / 7 = 218 down to 255 / 7 = 36. Otherwise, equal values included, there are four steps
    // plus fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are first
    // joined into one 48-bit number, lowest byte first.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i].a = static_cast<std::uint8_t>(palette[(bits >> (3 * i)) & 7]);
}

} // namespace

void TQDecodeDxtBlock(TQImageFormat format, const std::uint8_t* block, std::uint8_t bgra[64])
{
    Bgra texels[16];
    switch (format) {
    case TQFMT_DXT1:
        DecodeColours(block, true, texels);
        break;
    case TQFMT_DXT2:
    case TQFMT_DXT3:
        // Colours must be decoded before alpha: DecodeColours writes whole texels with alpha 255
        // and would overwrite alphas stored earlier.
        DecodeColours(block + 8, false, texels);
        DecodeExplicitAlpha(block, texels);
        break;
    case TQFMT_DXT4:
    case TQFMT_DXT5:
        DecodeColours(block + 8, false, texels);
        DecodeInterpolatedAlpha(block, texels);
        break;
    default:
        break;
    }
    for (int i = 0; i < 16; ++i) {
        bgra[4 * i + 0] = texels[i].b;
        bgra[4 * i + 1] = texels[i].g;
        bgra[4 * i + 2] = texels[i].r;
        bgra[4 * i + 3] = texels[i].a;
    }
}

bool TQDecompressDxt(TQImageFormat format, const TQSurface& blocks, TQSurface& out)
{
    const std::uint64_t rowBytes = TQRowBytes(format, blocks.width);
    const std::uint32_t blockRows = TQRowCount(format, blocks.height);
    const std::uint32_t blockBytes = TQFormatUnitBytes(format);
    // The product is taken in 64 bits so that a large pitch times the row count cannot wrap and
    // pass the check. The decoding loop relies on this test and makes no further ones.
    if (!TQIsCompressed(format) || blocks.pitch < rowBytes ||
        blocks.bytes.size() < static_cast<std::uint64_t>(blocks.pitch) * blockRows)
        return false;

    TQSurface result;
    result.width = blocks.width;
    result.height = blocks.height;
    result.pitch = blocks.width * 4;
    result.bytes.assign(static_cast<std::size_t>(result.pitch) * result.height, 0);
    std::uint8_t texels[64];
    for (std::uint32_t by = 0; by < blockRows; ++by) {
        for (std::uint32_t bx = 0; bx * 4 < blocks.width; ++bx) {
            TQDecodeDxtBlock(format, blocks.Row(by) + static_cast<std::size_t>(bx) * blockBytes, texels);
            // Blocks at the right and bottom edges may stick out of the picture. At width 10 the
            // third block starts at x = 8 and only 2 of its 4 columns are copied; the row loop
            // stops at the height in the same way.
            const std::uint32_t columns = std::min<std::uint32_t>(4, blocks.width - bx * 4);
            for (std::uint32_t row = 0; row < 4 && by * 4 + row < blocks.height; ++row)
                std::memcpy(result.Row(by * 4 + row) + static_cast<std::size_t>(bx) * 16, texels + row * 16,
                            columns * 4);
        }
    }
    out = std::move(result);
    return true;
}

} // namespace Tolvark::Platform

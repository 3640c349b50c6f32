#pragma once
// Pixel formats of decoded images, numbered as the graphics device numbers them, so that a
// format travels unchanged from an image to a texture. Uncompressed formats are little-endian
// words: A8R8G8B8 lies in memory as B, G, R, A; A8L8 as L, A. Compressed formats carry their
// four-character code ('DXT1' = 0x31545844) and are stored as rows of 4x4 blocks.
#include "platform/TQFourCC.h"

#include <cstdint>
#include <string>

namespace Tolvark::Platform {

enum TQImageFormat : std::uint32_t {
    TQFMT_UNKNOWN = 0,
    TQFMT_R8G8B8 = 20,
    TQFMT_A8R8G8B8 = 21,
    TQFMT_X8R8G8B8 = 22,
    TQFMT_R5G6B5 = 23,
    TQFMT_X1R5G5B5 = 24,
    TQFMT_A1R5G5B5 = 25,
    TQFMT_A4R4G4B4 = 26,
    TQFMT_A8 = 28,
    TQFMT_X4R4G4B4 = 30,
    TQFMT_L8 = 50,
    TQFMT_A8L8 = 51,
    TQFMT_DXT1 = TQMakeFourCC('D', 'X', 'T', '1'),
    TQFMT_DXT2 = TQMakeFourCC('D', 'X', 'T', '2'),
    TQFMT_DXT3 = TQMakeFourCC('D', 'X', 'T', '3'),
    TQFMT_DXT4 = TQMakeFourCC('D', 'X', 'T', '4'),
    TQFMT_DXT5 = TQMakeFourCC('D', 'X', 'T', '5'),
};

bool TQIsCompressed(TQImageFormat format);
// Bytes of one pixel of an uncompressed format, or of one 4x4 block of a compressed one;
// 0 for formats this layer does not know.
std::uint32_t TQFormatUnitBytes(TQImageFormat format);
// Whether the format stores alpha (DXT1 counts: its blocks may hold transparent texels).
bool TQFormatHasAlpha(TQImageFormat format);
// "A8R8G8B8", "DXT1", ...; the number for unknown formats.
std::string TQFormatName(TQImageFormat format);

// Bytes of one row of pixels (or of 4x4 blocks) and the number of such rows of a surface.
std::uint64_t TQRowBytes(TQImageFormat format, std::uint32_t width);
std::uint32_t TQRowCount(TQImageFormat format, std::uint32_t height);

} // namespace Tolvark::Platform

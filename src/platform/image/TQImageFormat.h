#pragma once
// Pixel formats of decoded images: the system's pixel formats, so that a format travels
// unchanged from an image to a texture. Compressed formats are stored as rows of 4x4 blocks;
// TQPixelConversion.h says which formats this layer can turn into 32-bit ARGB.
#include "platform/TQPixelFormat.h"

#include <cstdint>
#include <string>

namespace Tolvark::Platform {

using TQImageFormat = TQPixelFormat;

// Whether the format stores alpha (DXT1 counts: its blocks may hold transparent texels).
bool TQFormatHasAlpha(TQImageFormat format);
// "A8R8G8B8", "DXT1", ...; the number for unknown formats.
std::string TQFormatName(TQImageFormat format);

// Bytes of one row of pixels (or of 4x4 blocks) and the number of such rows of a surface.
std::uint64_t TQRowBytes(TQImageFormat format, std::uint32_t width);
std::uint32_t TQRowCount(TQImageFormat format, std::uint32_t height);

} // namespace Tolvark::Platform

/*
 * Answers questions about a pixel format from the shared format facts, counting in 4x4 blocks
 * where the format is compressed.
 */
#include "platform/image/TQImageFormat.h"

namespace Tolvark::Platform {

bool TQFormatHasAlpha(TQImageFormat format)
{
    return TQAlphaChannelBits(format) != 0;
}

std::string TQFormatName(TQImageFormat format)
{
    const TQPixelFormatFacts* facts = TQFindPixelFormat(format);
    return facts ? facts->name : std::to_string(static_cast<std::uint32_t>(format));
}

std::uint64_t TQRowBytes(TQImageFormat format, std::uint32_t width)
{
    const std::uint64_t unit = TQFormatUnitBytes(format);
    // Partly filled blocks count whole: a DXT1 row of width 5 has 2 blocks, 16 bytes. Widening
    // first keeps the + 3 from wrapping.
    if (TQIsCompressed(format)) return unit * ((static_cast<std::uint64_t>(width) + 3) / 4);
    return unit * width;
}

std::uint32_t TQRowCount(TQImageFormat format, std::uint32_t height)
{
    if (TQIsCompressed(format))
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) + 3) / 4);
    return height;
}

} // namespace Tolvark::Platform

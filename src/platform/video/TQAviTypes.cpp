/*
 * Builds the header of an uncompressed 24-bit frame; the sign of height leaves sizeImage
 * unchanged: 5 x -2 gives 16 * 2 = 32.
 */
#include "platform/video/TQAviTypes.h"

#include <cstdlib>

namespace Tolvark::Platform {

TQBitmapInfoHeader TQMakeBitmapHeader(std::int32_t width, std::int32_t height)
{
    TQBitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.sizeImage = TQBitmapStride(width, 24) * static_cast<std::uint32_t>(std::abs(height));
    return header;
}

} // namespace Tolvark::Platform

/*
 * Turns a picture into a tightly packed, vertically flipped 24-bit frame of fixed size, row by
 * row, dropping the fourth byte of 32-bit pixels.
 */
#include "video/CapturePixels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quarn {

int CaptureBytesPerPixel(CapturePixelFormat format)
{
    return format == CapturePixelFormat::BGRA32 ? 4 : 3;
}

namespace {

void DropAlpha(const std::uint8_t* src, std::uint8_t* dst, int pixels)
{
    for (int x = 0; x < pixels; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

} // namespace

void ConvertCaptureFrame(const void* pixels, int width, int height, int pitch, CapturePixelFormat format,
                         std::uint8_t* dst, int dstWidth, int dstHeight)
{
    if (!dst || dstWidth <= 0 || dstHeight <= 0) return;
    const std::size_t dstRow = std::size_t(dstWidth) * 3;
    const int rows = pixels ? std::clamp(height, 0, dstHeight) : 0;
    const int columns = pixels ? std::clamp(width, 0, dstWidth) : 0;
    // Clearing is needed only when the picture leaves part of the frame uncovered; null pixels
    // count as zero rows, so the frame comes out black.
    if (rows < dstHeight || columns < dstWidth) std::memset(dst, 0, dstRow * std::size_t(dstHeight));
    const auto* src = static_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < rows; ++y) {
        // The signed offset lets a negative pitch step backwards through memory.
        const std::uint8_t* in = src + std::ptrdiff_t(y) * pitch;
        // Source row 0 goes to the last row of dst: with dstHeight 480, row 479.
        std::uint8_t* out = dst + std::size_t(dstHeight - 1 - y) * dstRow;
        if (format == CapturePixelFormat::BGRA32)
            DropAlpha(in, out, columns);
        else
            std::memcpy(out, in, std::size_t(columns) * 3);
    }
}

} // namespace quarn

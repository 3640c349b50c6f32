#pragma once
// Read-back frames arrive top row first as 24-bit or 32-bit blue-green-red(-alpha) pixels;
// recordings store 24-bit bitmaps bottom row first.
#include <cstdint>

namespace quarn {

enum class CapturePixelFormat {
    BGR24,  // 3 bytes a pixel: blue, green, red
    BGRA32, // 4 bytes a pixel: blue, green, red, unused
};

int CaptureBytesPerPixel(CapturePixelFormat format);

// Copies a top-row-first picture of width × height pixels, `pitch` bytes from one row to the
// next (negative when the rows run upwards in memory), into `dst`: dstWidth × dstHeight
// pixels of blue, green, red, bottom row first, rows not padded. A picture of another size
// lands in the top-left corner, cut off or surrounded by black.
void ConvertCaptureFrame(const void* pixels, int width, int height, int pitch, CapturePixelFormat format,
                         std::uint8_t* dst, int dstWidth, int dstHeight);

} // namespace quarn

#pragma once
// What the device does with each format: whether it can store it and render into it, and
// the memory layout a lock hands out (bytes per pixel, or per 4x4 block when compressed).
// How a format is stored in OpenGL is the implementation's (gl/GlPixelFormat.h).
#include <cstdint>

namespace pallomir::gfx {

struct PixelFormat {
    bool supported = false;
    uint32_t bytesPerPixel = 0; // per block when compressed
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
    bool renderable = false;

    // Bytes of one row of a lock (of block rows when compressed).
    uint32_t Pitch(uint32_t width) const;
    // Rows of a lock for a level of that height.
    uint32_t Rows(uint32_t height) const;
    uint32_t LevelSize(uint32_t width, uint32_t height) const { return Pitch(width) * Rows(height); }
};

const PixelFormat& LookupPixelFormat(uint32_t format);

} // namespace pallomir::gfx

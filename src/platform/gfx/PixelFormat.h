#pragma once
// How each device format is stored in OpenGL: internal format, upload format and type,
// the channel swizzle that makes sampling return what the original format returns, and
// the memory layout a lock hands out (bytes per pixel, or per 4x4 block when compressed).
#include <cstdint>
#include <epoxy/gl.h>

namespace pallomir::gfx {

struct PixelFormat {
    bool supported = false;
    GLenum internalFormat = 0;
    GLenum uploadFormat = 0;
    GLenum uploadType = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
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

#pragma once
// How each device format is stored in OpenGL: internal format, upload format and type, and
// the channel swizzle that makes sampling return what the device format returns.
#include <cstdint>
#include <epoxy/gl.h>

namespace pallomir::gfx {

struct GlPixelFormat {
    GLenum internalFormat = 0;
    GLenum uploadFormat = 0;
    GLenum uploadType = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// Formats the device does not support have internal format 0 (see LookupPixelFormat).
const GlPixelFormat& LookupGlPixelFormat(uint32_t format);

} // namespace pallomir::gfx

#include "platform/gfx/PixelFormat.h"

#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/gl/GlPixelFormat.h"

#include <unordered_map>

namespace pallomir::gfx {

namespace {

struct Entry {
    PixelFormat layout;
    GlPixelFormat gl;
};

Entry Colour(GLenum internal, GLenum format, GLenum type, uint32_t bytes, bool renderable = true)
{
    Entry e;
    e.layout.supported = true;
    e.layout.bytesPerPixel = bytes;
    e.layout.renderable = renderable;
    e.gl.internalFormat = internal;
    e.gl.uploadFormat = format;
    e.gl.uploadType = type;
    return e;
}

Entry Swizzled(Entry e, GLint r, GLint g, GLint b, GLint a)
{
    e.gl.swizzle[0] = r;
    e.gl.swizzle[1] = g;
    e.gl.swizzle[2] = b;
    e.gl.swizzle[3] = a;
    return e;
}

Entry Compressed(GLenum internal, uint32_t blockBytes)
{
    Entry e;
    e.layout.supported = true;
    e.layout.bytesPerPixel = blockBytes;
    e.layout.compressed = true;
    e.gl.internalFormat = internal;
    return e;
}

Entry DepthStencil(GLenum internal, GLenum format, GLenum type, uint32_t bytes, bool stencil)
{
    Entry e = Colour(internal, format, type, bytes);
    e.layout.depth = true;
    e.layout.stencil = stencil;
    return e;
}

std::unordered_map<uint32_t, Entry> BuildTable()
{
    std::unordered_map<uint32_t, Entry> t;
    // 32-bit ARGB is B, G, R, A in memory: exactly GL_BGRA with bytes.
    t[FMT_A8R8G8B8] = Colour(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
    t[FMT_X8R8G8B8] =
        Swizzled(Colour(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    t[FMT_A8B8G8R8] = Colour(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    t[FMT_X8B8G8R8] =
        Swizzled(Colour(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    t[FMT_R8G8B8] = Colour(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3);
    t[FMT_R5G6B5] = Colour(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2);
    t[FMT_A1R5G5B5] = Colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2);
    t[FMT_X1R5G5B5] = Swizzled(Colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2), GL_RED,
                               GL_GREEN, GL_BLUE, GL_ONE);
    t[FMT_A4R4G4B4] = Colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2);
    t[FMT_X4R4G4B4] = Swizzled(Colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2), GL_RED, GL_GREEN,
                               GL_BLUE, GL_ONE);
    t[FMT_R3G3B2] = Colour(GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1, false);
    t[FMT_A2R10G10B10] = Colour(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4);
    t[FMT_A2B10G10R10] = Colour(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4);
    t[FMT_A8] = Swizzled(Colour(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    t[FMT_L8] = Swizzled(Colour(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1), GL_RED, GL_RED, GL_RED, GL_ONE);
    t[FMT_A8L8] = Swizzled(Colour(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2), GL_RED, GL_RED, GL_RED, GL_GREEN);
    t[FMT_L16] = Swizzled(Colour(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2), GL_RED, GL_RED, GL_RED, GL_ONE);
    t[FMT_G16R16] = Swizzled(Colour(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    t[FMT_A16B16G16R16] = Colour(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8);
    t[FMT_V8U8] = Swizzled(Colour(GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    t[FMT_Q8W8V8U8] = Colour(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, false);
    t[FMT_V16U16] =
        Swizzled(Colour(GL_RG16_SNORM, GL_RG, GL_SHORT, 4, false), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    t[FMT_R16F] = Swizzled(Colour(GL_R16F, GL_RED, GL_HALF_FLOAT, 2), GL_RED, GL_ONE, GL_ONE, GL_ONE);
    t[FMT_G16R16F] = Swizzled(Colour(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    t[FMT_A16B16G16R16F] = Colour(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8);
    t[FMT_R32F] = Swizzled(Colour(GL_R32F, GL_RED, GL_FLOAT, 4), GL_RED, GL_ONE, GL_ONE, GL_ONE);
    t[FMT_G32R32F] = Swizzled(Colour(GL_RG32F, GL_RG, GL_FLOAT, 8), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    t[FMT_A32B32G32R32F] = Colour(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16);
    // The pre-multiplied variants keep their data; only the blending convention differs.
    t[FMT_DXT1] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8);
    t[FMT_DXT2] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16);
    t[FMT_DXT3] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16);
    t[FMT_DXT4] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16);
    t[FMT_DXT5] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16);
    t[FMT_D16] = DepthStencil(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false);
    t[FMT_D16_LOCKABLE] = t[FMT_D16];
    t[FMT_D32] = DepthStencil(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false);
    t[FMT_D24X8] = DepthStencil(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false);
    t[FMT_D24S8] = DepthStencil(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, true);
    t[FMT_D24X4S4] = t[FMT_D24S8];
    t[FMT_D15S1] = t[FMT_D24S8];
    t[FMT_D32F_LOCKABLE] = DepthStencil(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false);
    t[FMT_D24FS8] =
        DepthStencil(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, true);
    return t;
}

const Entry& Lookup(uint32_t format)
{
    static const std::unordered_map<uint32_t, Entry> table = BuildTable();
    static const Entry unsupported;
    auto it = table.find(format);
    return it == table.end() ? unsupported : it->second;
}

} // namespace

uint32_t PixelFormat::Pitch(uint32_t width) const
{
    if (compressed) return ((width + 3) / 4) * bytesPerPixel;
    return width * bytesPerPixel;
}

uint32_t PixelFormat::Rows(uint32_t height) const
{
    return compressed ? (height + 3) / 4 : height;
}

const PixelFormat& LookupPixelFormat(uint32_t format)
{
    return Lookup(format).layout;
}

const GlPixelFormat& LookupGlPixelFormat(uint32_t format)
{
    return Lookup(format).gl;
}

} // namespace pallomir::gfx

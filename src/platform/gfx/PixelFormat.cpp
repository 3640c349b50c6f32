/*
 * Maps the engine's format codes to two descriptions: the memory layout of a lock and the GL
 * formats used for storage and transfer. BuildTable fills one table through Add, which takes the
 * layout from the platform's format facts and the GL side from its arguments, and Swizzle then
 * adjusts how channels are sampled. Both public lookups read that table through Lookup, so the two
 * descriptions of a format come from the same entry.
 */
#include "platform/gfx/PixelFormat.h"

#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/gl/GlPixelFormat.h"

#include <unordered_map>

namespace pallomir::gfx {

namespace {

using Tolvark::Platform::TQPixelFormat;
using Tolvark::Platform::TQPixelFormatFacts;

struct Entry {
    PixelFormat layout;
    GlPixelFormat gl;
};

using Table = std::unordered_map<uint32_t, Entry>;

// Stores a format as GL's internal format, uploaded and read back as upload and type; the
// memory layout of a lock is the format's own (platform/TQPixelFormat.h).
Entry& Add(Table& table, TQPixelFormat format, GLenum internal, GLenum upload, GLenum type,
           bool renderable = true)
{
    // Dereferenced without a check, so each format added to the table must also be known to
    // TQFindPixelFormat.
    const TQPixelFormatFacts& facts = *TQFindPixelFormat(format);
    Entry& e = table[format];
    e.layout.supported = true;
    e.layout.bytesPerPixel = facts.unitBytes;
    e.layout.compressed = facts.compressed;
    e.layout.depth = facts.depthBits != 0;
    e.layout.stencil = facts.stencilBits != 0;
    // Compressed formats are never renderable, whatever the caller passes.
    e.layout.renderable = renderable && !facts.compressed;
    e.gl.internalFormat = internal;
    e.gl.uploadFormat = upload;
    e.gl.uploadType = type;
    return e;
}

// Sets which stored channel, or constant 0 or 1, a shader receives for each of red, green, blue
// and alpha.
void Swizzle(Entry& e, GLint r, GLint g, GLint b, GLint a)
{
    e.gl.swizzle[0] = r;
    e.gl.swizzle[1] = g;
    e.gl.swizzle[2] = b;
    e.gl.swizzle[3] = a;
}

Table BuildTable()
{
    Table t;
    // 32-bit ARGB is B, G, R, A in memory: exactly GL_BGRA with bytes.
    Add(t, TQFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    // The X byte is stored but may hold anything, so alpha is forced to read as 1.
    Swizzle(Add(t, TQFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    Add(t, TQFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    Swizzle(Add(t, TQFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    Add(t, TQFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
    Add(t, TQFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    // With a _REV type the first component takes the lowest bits: blue is in bits 0 to 4 and alpha
    // in bit 15.
    Add(t, TQFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    Swizzle(Add(t, TQFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN,
            GL_BLUE, GL_ONE);
    Add(t, TQFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    Swizzle(Add(t, TQFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), GL_RED, GL_GREEN,
            GL_BLUE, GL_ONE);
    Add(t, TQFMT_R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, false);
    Add(t, TQFMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
    Add(t, TQFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    // Core GL has no alpha or luminance formats, so these live in red or red-green textures. A8
    // samples as (0, 0, 0, A), L8 as (L, L, L, 1) and A8L8 as (L, L, L, A), with the second byte
    // as alpha.
    Swizzle(Add(t, TQFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    Swizzle(Add(t, TQFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE);
    Swizzle(Add(t, TQFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN);
    Swizzle(Add(t, TQFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT), GL_RED, GL_RED, GL_RED, GL_ONE);
    Swizzle(Add(t, TQFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    Add(t, TQFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    Swizzle(Add(t, TQFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, false), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    Add(t, TQFMT_Q8W8V8U8, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, false);
    Swizzle(Add(t, TQFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, false), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    // Absent colour channels read as 1 here, where GL on its own would return 0 for green and
    // blue.
    Swizzle(Add(t, TQFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE);
    Swizzle(Add(t, TQFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    Add(t, TQFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    Swizzle(Add(t, TQFMT_R32F, GL_R32F, GL_RED, GL_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE);
    Swizzle(Add(t, TQFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    Add(t, TQFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    // Compressed levels are uploaded as they are. The pre-multiplied variants keep their data;
    // only the blending convention differs.
    Add(t, TQFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0);
    // Each pre-multiplied format shares the GL format of its plain partner: DXT2 with DXT3, DXT4
    // with DXT5.
    Add(t, TQFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0);
    Add(t, TQFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0);
    Add(t, TQFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0);
    Add(t, TQFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0);
    // Depth formats GL lacks are stored in the nearest one that has at least their bits.
    Add(t, TQFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    Add(t, TQFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    Add(t, TQFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    Add(t, TQFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    Add(t, TQFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    Add(t, TQFMT_D24X4S4, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    Add(t, TQFMT_D15S1, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    Add(t, TQFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    Add(t, TQFMT_D24FS8, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    return t;
}

const Entry& Lookup(uint32_t format)
{
    // Built on the first lookup and never changed afterwards, so the references handed out stay
    // valid.
    static const Table table = BuildTable();
    // Unknown formats get this entry: supported is false and bytesPerPixel is 0, so Pitch and
    // LevelSize come out as 0.
    static const Entry unsupported;
    auto it = table.find(format);
    return it == table.end() ? unsupported : it->second;
}

} // namespace

uint32_t PixelFormat::Pitch(uint32_t width) const
{
    // Partial blocks count as whole ones: a DXT1 row 5 pixels wide needs (5 + 3) / 4 = 2 blocks of
    // 8 bytes, a pitch of 16.
    if (compressed) return ((width + 3) / 4) * bytesPerPixel;
    return width * bytesPerPixel;
}

uint32_t PixelFormat::Rows(uint32_t height) const
{
    // Counts rows of blocks when compressed: height 10 gives 3, and a level 1 pixel high still
    // takes 1.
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

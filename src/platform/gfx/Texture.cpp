/*
 * Creates a GL texture with all its faces and levels, and moves pixels into it through
 * system-memory copies. LockRect hands out a pointer into a level's copy and records the
 * rectangle; UnlockRect passes that record to Upload and, for automatic mip maps, rebuilds the
 * lower levels. Level data and surfaces sit in flat arrays ordered by face, then level. A texture
 * that fails its checks or its allocation keeps the name 0.
 */
#include "platform/gfx/Texture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlPixelFormat.h"
#include "platform/gfx/gl/GlUtil.h"

#include <algorithm>

namespace pallomir::gfx {

namespace {

// Counts halvings of the larger side down to 1: 256x64 gives 9 levels, and 5x3 gives 3 (5, 2, 1).
uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

} // namespace

Texture::Texture(Device& device, Kind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 uint32_t format, uint32_t pool)
    : Resource(device), m_kind(kind), m_width(width), m_height(height), m_levels(levels), m_usage(usage),
      m_format(Tolvark::Platform::TQPixelFormat(format)), m_pool(pool), m_pixel(LookupPixelFormat(format)),
      m_glFormat(LookupGlPixelFormat(format))
{
    if (width == 0 || height == 0 || !m_pixel.supported || m_pixel.depth) return;
    if ((usage & USAGE_RENDERTARGET) && !m_pixel.renderable) return;
    const uint32_t chain = FullChain(width, height);
    // Zero or too many levels become the full chain. The count must be final before m_data is
    // sized, because it is also the stride of the face and level index.
    if (m_levels == 0 || m_levels > chain) m_levels = chain;
    if (usage & USAGE_AUTOGENMIPMAP) m_levels = chain;
    m_data.resize(FaceCount() * m_levels);
    if (!AllocateStorage()) return;
    // Faces run in the outer loop to match the index in GetCubeMapSurface: with 3 levels, face 2
    // level 1 is entry 7.
    for (uint32_t face = 0; face < FaceCount(); ++face)
        for (uint32_t level = 0; level < m_levels; ++level) {
            SurfaceDesc desc;
            GetLevelDesc(level, &desc);
            m_surfaces.push_back(std::make_unique<Surface>(device, *this, face, level, desc));
        }
}

Texture::~Texture()
{
    m_surfaces.clear();
    if (m_name && !IsOrphaned()) glDeleteTextures(1, &m_name);
}

uint32_t Texture::LevelWidth(uint32_t level) const
{
    // The shorter side reaches zero before the longer one does, so it is held at 1: a 64x4 texture
    // is 4x1 at level 4.
    return std::max(1u, m_width >> level);
}
uint32_t Texture::LevelHeight(uint32_t level) const
{
    return std::max(1u, m_height >> level);
}

unsigned Texture::Target() const
{
    return IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

GLenum Texture::FaceTarget(uint32_t face) const
{
    return IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

bool Texture::AllocateStorage()
{
    GlDrainErrors();
    glGenTextures(1, &m_name);
    ScratchTextureBinding binding(Target(), m_name);
    glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is far above a short chain, and mipmapped sampling would then
    // treat the texture as incomplete.
    glTexParameteri(Target(), GL_TEXTURE_MAX_LEVEL, GLint(m_levels - 1));
    glTexParameteriv(Target(), GL_TEXTURE_SWIZZLE_RGBA, m_glFormat.swizzle);
    for (uint32_t face = 0; face < FaceCount(); ++face)
        for (uint32_t level = 0; level < m_levels; ++level) {
            const uint32_t w = LevelWidth(level), h = LevelHeight(level);
            if (m_pixel.compressed) {
                // Compressed levels start out zeroed; the uncompressed branch passes no data,
                // which leaves the contents undefined until the first upload or draw.
                std::vector<uint8_t> zeros(m_pixel.LevelSize(w, h), 0);
                glCompressedTexImage2D(FaceTarget(face), GLint(level), m_glFormat.internalFormat, GLsizei(w),
                                       GLsizei(h), 0, GLsizei(zeros.size()), zeros.data());
            } else {
                glTexImage2D(FaceTarget(face), GLint(level), GLint(m_glFormat.internalFormat), GLsizei(w),
                             GLsizei(h), 0, m_glFormat.uploadFormat, m_glFormat.uploadType, nullptr);
            }
        }
    // One check covers every face and level, since GL keeps an error flag until it is read.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_name);
        m_name = 0;
        return false;
    }
    return true;
}

HResult Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    if (!desc || level >= m_levels) return ERR_INVALIDCALL;
    desc->format = m_format;
    desc->usage = m_usage;
    desc->pool = m_pool;
    desc->multiSampleType = MULTISAMPLE_NONE;
    desc->multiSampleQuality = 0;
    desc->width = LevelWidth(level);
    desc->height = LevelHeight(level);
    return S_OK_RESULT;
}

Surface* Texture::GetCubeMapSurface(uint32_t face, uint32_t level)
{
    if (face >= FaceCount() || level >= m_levels) return nullptr;
    return m_surfaces[face * m_levels + level].get();
}

// Allows one lock at a time per level and refuses render targets. A null rect means the whole
// level. Nothing is recorded until every check has passed, so a refused call leaves the level
// unlocked.
HResult Texture::LockRect(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
{
    if (!locked || face >= FaceCount() || level >= m_levels || IsRenderTarget() || IsOrphaned())
        return ERR_INVALIDCALL;
    LevelData& data = Data(face, level);
    if (data.locked) return ERR_INVALIDCALL;
    const uint32_t w = LevelWidth(level), h = LevelHeight(level);
    Rect whole{0, 0, int32_t(w), int32_t(h)};
    Rect r = rect ? *rect : whole;
    // Right and bottom are exclusive, so they may equal the level size, but an empty rectangle is
    // refused.
    if (r.left < 0 || r.top < 0 || r.right > int32_t(w) || r.bottom > int32_t(h) || r.left >= r.right ||
        r.top >= r.bottom)
        return ERR_INVALIDCALL;
    // Compressed data is addressed in 4x4 blocks, so left and top must be multiples of 4;
    // combining them with OR tests both at once. Right and bottom are free, as small levels may
    // end inside a block.
    if (m_pixel.compressed && ((r.left | r.top) & 3)) return ERR_INVALIDCALL;
    // The copy is allocated on the first lock and kept, so later locks see what was written
    // before.
    if (data.bytes.empty()) data.bytes.assign(m_pixel.LevelSize(w, h), 0);
    const uint32_t pitch = m_pixel.Pitch(w);
    // Rows and columns count blocks for compressed formats: left 4, top 8 is column 1, row 2. The
    // pitch is that of the full level even for a partial lock.
    const uint32_t row = m_pixel.compressed ? uint32_t(r.top) / 4 : uint32_t(r.top);
    const uint32_t column = m_pixel.compressed ? uint32_t(r.left) / 4 : uint32_t(r.left);
    locked->pitch = int32_t(pitch);
    locked->bits = data.bytes.data() + row * pitch + column * m_pixel.bytesPerPixel;
    data.locked = true;
    data.readOnly = (flags & LOCK_READONLY) != 0;
    data.rect = r;
    return S_OK_RESULT;
}

HResult Texture::UnlockRect(uint32_t face, uint32_t level)
{
    if (face >= FaceCount() || level >= m_levels || IsOrphaned()) return ERR_INVALIDCALL;
    LevelData& data = Data(face, level);
    if (!data.locked) return ERR_INVALIDCALL;
    data.locked = false;
    // A read-only lock skips the upload, so anything written through its pointer does not reach
    // GL.
    if (!data.readOnly) Upload(face, level, data);
    if (!data.readOnly && level == 0 && (m_usage & USAGE_AUTOGENMIPMAP)) GenerateMipSubLevels();
    return S_OK_RESULT;
}

void Texture::Upload(uint32_t face, uint32_t level, const LevelData& data)
{
    const uint32_t w = LevelWidth(level), h = LevelHeight(level);
    ScratchTextureBinding binding(Target(), m_name);
    PixelStoreScope store(w);
    if (m_pixel.compressed) {
        // Sends the whole level whatever rectangle was locked, which avoids partial-block updates.
        glCompressedTexSubImage2D(FaceTarget(face), GLint(level), 0, 0, GLsizei(w), GLsizei(h),
                                  m_glFormat.internalFormat, GLsizei(data.bytes.size()), data.bytes.data());
        return;
    }
    const Rect& r = data.rect;
    // Same address LockRect returned: with a pitch of 32 and 4 bytes per pixel, left 3, top 2
    // starts at byte 76. Rows remain a full level apart, hence the level width given to the store
    // scope.
    const uint8_t* first =
        data.bytes.data() + uint32_t(r.top) * m_pixel.Pitch(w) + uint32_t(r.left) * m_pixel.bytesPerPixel;
    glTexSubImage2D(FaceTarget(face), GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                    m_glFormat.uploadFormat, m_glFormat.uploadType, first);
}

void Texture::GenerateMipSubLevels()
{
    if (m_levels < 2 || m_pixel.compressed || IsOrphaned()) return;
    ScratchTextureBinding binding(Target(), m_name);
    glGenerateMipmap(Target());
}

} // namespace pallomir::gfx

#pragma once
// A 2D or cube texture with its mip levels. Textures outside the default pool keep a
// system-memory copy of each level, which locks hand out and unlocks upload; render
// targets live only in GL. Level 0 row 0 is the top row of the image, so texture
// coordinate (0, 0) addresses the top-left texel.
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Resource.h"
#include "platform/gfx/Surface.h"

#include <memory>
#include <vector>

namespace pallomir::gfx {

struct GlPixelFormat;

class Texture : public Resource {
public:
    enum class Kind { Texture2D, Cube };

    // Check IsValid() after construction. Levels 0 means a full mip chain.
    Texture(Device& device, Kind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
            uint32_t format, uint32_t pool);
    ~Texture() override;

    bool IsValid() const { return m_name != 0; }
    Kind GetKind() const { return m_kind; }
    bool IsCube() const { return m_kind == Kind::Cube; }
    // The GL texture target (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP) and the texture name.
    unsigned Target() const;
    unsigned Name() const { return m_name; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t LevelCount() const { return m_levels; }
    Tolvark::Platform::TQPixelFormat Format() const { return m_format; }
    uint32_t Usage() const { return m_usage; }
    uint32_t PoolKind() const { return m_pool; }
    bool IsRenderTarget() const { return (m_usage & USAGE_RENDERTARGET) != 0; }

    HResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    // The surface of a level (face 0 for 2D textures); owned by the texture.
    Surface* GetSurfaceLevel(uint32_t level) { return GetCubeMapSurface(CUBEMAP_FACE_POSITIVE_X, level); }
    Surface* GetCubeMapSurface(uint32_t face, uint32_t level);

    HResult LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
    {
        return LockRect(CUBEMAP_FACE_POSITIVE_X, level, locked, rect, flags);
    }
    HResult LockRect(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    HResult UnlockRect(uint32_t level) { return UnlockRect(CUBEMAP_FACE_POSITIVE_X, level); }
    HResult UnlockRect(uint32_t face, uint32_t level);

    // Rebuilds levels 1.. from level 0 (for automatic mip maps and rendered targets).
    void GenerateMipSubLevels();

private:
    struct LevelData {
        std::vector<uint8_t> bytes;
        bool locked = false;
        bool readOnly = false;
        Rect rect;
    };

    uint32_t FaceCount() const { return IsCube() ? 6 : 1; }
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    LevelData& Data(uint32_t face, uint32_t level) { return m_data[face * m_levels + level]; }
    unsigned FaceTarget(uint32_t face) const;
    bool AllocateStorage();
    void Upload(uint32_t face, uint32_t level, const LevelData& data);

    Kind m_kind;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_levels;
    uint32_t m_usage;
    Tolvark::Platform::TQPixelFormat m_format;
    uint32_t m_pool;
    const PixelFormat& m_pixel;
    const GlPixelFormat& m_glFormat;
    unsigned m_name = 0;
    std::vector<LevelData> m_data;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
};

} // namespace pallomir::gfx

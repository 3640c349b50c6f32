#pragma once
// One image the device can draw into, read from or blit: a level (and face) of a texture,
// or a stand-alone renderbuffer (render targets, depth-stencil surfaces, the back buffer).
// Rows are stored top row first, as the device's pictures are everywhere.
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

namespace pallomir::gfx {

class Texture;

class Surface : public Resource {
public:
    // A stand-alone renderbuffer surface; check IsValid() after construction.
    Surface(Device& device, const SurfaceDesc& desc, bool lockable);
    // A level of a texture; the texture owns it.
    Surface(Device& device, Texture& container, uint32_t face, uint32_t level, const SurfaceDesc& desc);
    ~Surface() override;

    const SurfaceDesc& Desc() const { return m_desc; }
    Texture* Container() const { return m_container; }
    uint32_t Face() const { return m_face; }
    uint32_t Level() const { return m_level; }
    unsigned Renderbuffer() const { return m_renderbuffer; }
    bool IsValid() const { return m_container || m_renderbuffer; }
    bool IsDepth() const;
    bool HasStencil() const;

    // Locks a texture level (textures outside the default pool, or dynamic ones).
    HResult LockRect(LockedRect* locked, const Rect* rect, uint32_t flags);
    HResult UnlockRect();

    // Attaches this surface to the bound draw or read framebuffer (GL target and attachment
    // point).
    void Attach(unsigned framebufferTarget, unsigned attachment) const;

private:
    SurfaceDesc m_desc;
    Texture* m_container = nullptr;
    uint32_t m_face = 0;
    uint32_t m_level = 0;
    unsigned m_renderbuffer = 0;
};

} // namespace pallomir::gfx

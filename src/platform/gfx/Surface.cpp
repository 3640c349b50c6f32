/*
 * Puts two kinds of image behind one interface: a renderbuffer that the surface creates and
 * deletes itself, and a level of a Texture that it merely points to. Whether m_container is set
 * decides the path: locks are forwarded to the texture, and Attach picks the matching framebuffer
 * call.
 */
#include "platform/gfx/Surface.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GlPixelFormat.h"
#include "platform/gfx/gl/GlUtil.h"

namespace pallomir::gfx {

Surface::Surface(Device& device, const SurfaceDesc& desc, bool /*lockable*/) : Resource(device), m_desc(desc)
{
    const PixelFormat& pixel = LookupPixelFormat(desc.format);
    if (!pixel.supported || !pixel.renderable || desc.width == 0 || desc.height == 0) return;
    const GLenum internalFormat = LookupGlPixelFormat(desc.format).internalFormat;
    // Clears earlier errors so that the check below reports this allocation alone.
    GlDrainErrors();
    glGenRenderbuffers(1, &m_renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
    // Types 0 and 1 give plain storage; from 2 up the type is itself the sample count, so 4 means
    // four samples.
    const GLsizei samples = desc.multiSampleType >= 2 ? GLsizei(desc.multiSampleType) : 0;
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, GLsizei(desc.width),
                                         GLsizei(desc.height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, GLsizei(desc.width), GLsizei(desc.height));
    // A failed allocation resets the name to 0, which is how IsValid() reports it.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &m_renderbuffer);
        m_renderbuffer = 0;
    }
}

// Creates no GL object and keeps a plain pointer, so the surface must not be used after its
// texture is gone.
Surface::Surface(Device& device, Texture& container, uint32_t face, uint32_t level, const SurfaceDesc& desc)
    : Resource(device), m_desc(desc), m_container(&container), m_face(face), m_level(level)
{
}

Surface::~Surface()
{
    if (m_renderbuffer && !IsOrphaned()) glDeleteRenderbuffers(1, &m_renderbuffer);
}

bool Surface::IsDepth() const
{
    return LookupPixelFormat(m_desc.format).depth;
}
bool Surface::HasStencil() const
{
    return LookupPixelFormat(m_desc.format).stencil;
}

HResult Surface::LockRect(LockedRect* locked, const Rect* rect, uint32_t flags)
{
    // Stand-alone renderbuffers cannot be locked.
    if (!m_container) return ERR_INVALIDCALL;
    return m_container->LockRect(m_face, m_level, locked, rect, flags);
}

HResult Surface::UnlockRect()
{
    if (!m_container) return ERR_INVALIDCALL;
    return m_container->UnlockRect(m_face, m_level);
}

void Surface::Attach(GLenum framebufferTarget, GLenum attachment) const
{
    if (m_container) {
        // GL numbers the six cube face targets consecutively, so face 3 gives
        // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
        const GLenum target = m_container->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + m_face : GL_TEXTURE_2D;
        glFramebufferTexture2D(framebufferTarget, attachment, target, m_container->Name(), GLint(m_level));
    } else {
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, m_renderbuffer);
    }
}

} // namespace pallomir::gfx

// Render targets, depth-stencil surfaces, blits between surfaces and readback.
#include "platform/gfx/Device.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlPixelFormat.h"
#include "platform/gfx/gl/GlUtil.h"

#include <algorithm>

namespace pallomir::gfx {

namespace {

// Tells ReadSurface which formats have no alpha of their own. Formats not listed count as having
// alpha, so a new one without it belongs in this list.
bool HasAlpha(uint32_t format)
{
    switch (format) {
    case TQFMT_X8R8G8B8:
    case TQFMT_X8B8G8R8:
    case TQFMT_R8G8B8:
    case TQFMT_R5G6B5:
    case TQFMT_X1R5G5B5:
    case TQFMT_X4R4G4B4:
        return false;
    default:
        return true;
    }
}

Rect WholeRect(const SurfaceDesc& desc)
{
    return Rect{0, 0, int32_t(desc.width), int32_t(desc.height)};
}

// The right and bottom edges are exclusive, so a rectangle may end exactly at the width and
// height. Empty and reversed rectangles are refused, which means blits built on this check can
// stretch but never mirror.
bool InsideSurface(const Rect& r, const SurfaceDesc& desc)
{
    return r.left >= 0 && r.top >= 0 && r.right <= int32_t(desc.width) && r.bottom <= int32_t(desc.height) &&
           r.left < r.right && r.top < r.bottom;
}

} // namespace

std::unique_ptr<Surface> Device::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                                                    uint32_t multiSample, uint32_t quality, bool lockable)
{
    // Requests below 2 mean no multisampling and become 0. Higher ones are capped by the device,
    // so asking for 8 where the maximum is 4 gives 4.
    const uint32_t samples =
        multiSample >= 2 ? std::min<uint32_t>(multiSample, uint32_t(m_caps.maxSamples)) : 0;
    SurfaceDesc desc{format, USAGE_RENDERTARGET, POOL_DEFAULT, samples, quality, width, height};
    // Checked before the surface is built, so a wrong format allocates nothing.
    if (LookupPixelFormat(format).depth) {
        Fail(ERR_INVALIDCALL, "a render target needs a colour format");
        return nullptr;
    }
    auto surface = std::make_unique<Surface>(*this, desc, lockable);
    // Construction cannot return an error, so validity is asked for afterwards. On failure the
    // unique_ptr destroys the surface on return.
    if (!surface->IsValid()) {
        Fail(ERR_INVALIDCALL, "render target creation failed");
        return nullptr;
    }
    return surface;
}

// Follows CreateRenderTarget with the format test reversed. The surface is created as not
// lockable, and the discard argument has no effect.
std::unique_ptr<Surface> Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                           uint32_t multiSample, uint32_t quality,
                                                           bool /*discard*/)
{
    const uint32_t samples =
        multiSample >= 2 ? std::min<uint32_t>(multiSample, uint32_t(m_caps.maxSamples)) : 0;
    SurfaceDesc desc{format, USAGE_DEPTHSTENCIL, POOL_DEFAULT, samples, quality, width, height};
    if (!LookupPixelFormat(format).depth) {
        Fail(ERR_INVALIDCALL, "a depth-stencil surface needs a depth format");
        return nullptr;
    }
    auto surface = std::make_unique<Surface>(*this, desc, false);
    if (!surface->IsValid()) {
        Fail(ERR_INVALIDCALL, "depth-stencil surface creation failed");
        return nullptr;
    }
    return surface;
}

// Stores a plain pointer without taking ownership, and leaves the binding to the next draw. Target
// 0 must always be present, while the others may be cleared with null.
HResult Device::SetRenderTarget(uint32_t index, Surface* surface)
{
    if (index >= 4) return Fail(ERR_INVALIDCALL, "render target index out of range");
    if (index == 0 && !surface) return Fail(ERR_INVALIDCALL, "render target 0 cannot be empty");
    if (surface) {
        // A surface inside a texture is judged by the texture's usage, and a standalone one by its
        // own description.
        const bool renderable = surface->Container() ? surface->Container()->IsRenderTarget()
                                                     : (surface->Desc().usage & USAGE_RENDERTARGET) != 0;
        if (!renderable || surface->IsDepth())
            return Fail(ERR_INVALIDCALL, "the surface is not a render target");
    }
    m_renderTargets[index] = surface;
    m_dirty |= DIRTY_FRAMEBUFFER;
    // Target 0 was checked for null above, so the surface can be used here without another test.
    if (index == 0) {
        // Setting the first target resets viewport and scissor rectangle to the whole target.
        m_viewport = Viewport{0, 0, surface->Desc().width, surface->Desc().height, 0.0f, 1.0f};
        m_scissor = WholeRect(surface->Desc());
        // The viewport changed without its setter being called, so the counters and dirty bits
        // have to be raised by hand.
        ++m_viewportGeneration;
        ++m_fixedGeneration;
        m_dirty |= DIRTY_VIEWPORT | DIRTY_RASTER;
    }
    return S_OK_RESULT;
}

HResult Device::SetDepthStencilSurface(Surface* surface)
{
    if (surface && !surface->IsDepth()) return Fail(ERR_INVALIDCALL, "not a depth-stencil surface");
    m_depthStencil = surface;
    // Depth and stencil states are marked along with the framebuffer, so they are applied again
    // for the new surface.
    m_dirty |= DIRTY_FRAMEBUFFER | DIRTY_DEPTH | DIRTY_STENCIL;
    return S_OK_RESULT;
}

// Makes a surface the sole attachment of one of the reusable blit framebuffers and leaves that
// framebuffer bound to target. Returns false if GL does not accept the combination.
bool Device::BindSurfaceFramebuffer(GLenum target, GLuint framebuffer, Surface* surface)
{
    glBindFramebuffer(target, framebuffer);
    // The framebuffers are reused for colour and depth surfaces alike. A leftover attachment from
    // an earlier call could make this one incomplete or take part in the blit, so both points are
    // emptied first.
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (surface->IsDepth()) {
        surface->Attach(target, surface->HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    } else {
        surface->Attach(target, GL_COLOR_ATTACHMENT0);
        if (target == GL_READ_FRAMEBUFFER)
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        else
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    // The draw framebuffer may have been replaced, so the next draw has to bind its own again.
    // This is marked even if the check below fails.
    m_dirty |= DIRTY_FRAMEBUFFER;
    return glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
}

// Returns a framebuffer whose pixels can be read directly, or 0 on failure. A multisampled surface
// is first resolved into a temporary renderbuffer, which the caller must delete after reading. The
// output stays 0 when no resolve was needed.
GLuint Device::ResolvedReadFramebuffer(Surface* surface, GLuint* resolveRenderbuffer)
{
    *resolveRenderbuffer = 0;
    if (!BindSurfaceFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[0], surface)) return 0;
    if (surface->Desc().multiSampleType < 2) return m_blitFramebuffers[0];
    const SurfaceDesc& desc = surface->Desc();
    const GlPixelFormat& pixel = LookupGlPixelFormat(desc.format);
    glGenRenderbuffers(1, resolveRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *resolveRenderbuffer);
    // The copy has the full size and format of the source, so rectangles valid for the source
    // apply to it unchanged.
    glRenderbufferStorage(GL_RENDERBUFFER, pixel.internalFormat, GLsizei(desc.width), GLsizei(desc.height));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blitFramebuffers[1]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              *resolveRenderbuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The scissor test also clips glBlitFramebuffer, and a leftover rectangle would cut off part
    // of the copy. The raster bit lets the next draw restore the setting.
    glDisable(GL_SCISSOR_TEST);
    m_dirty |= DIRTY_RASTER;
    const GLbitfield mask = surface->IsDepth() ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    glBlitFramebuffer(0, 0, GLint(desc.width), GLint(desc.height), 0, 0, GLint(desc.width),
                      GLint(desc.height), mask, GL_NEAREST);
    // So far the multisampled source is bound for reading; from here on reads come from the
    // resolved copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[1]);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return m_blitFramebuffers[1];
}

// Validates both rectangles, prepares a read and a draw framebuffer, blits, and then refreshes
// mipmaps if needed. Null rectangles stand for the whole surface. Colour sources are resolved on
// the way, while depth is copied as it is.
HResult Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                            uint32_t filter)
{
    if (!source || !dest || source == dest) return Fail(ERR_INVALIDCALL, "blit needs two different surfaces");
    if (source->IsDepth() != dest->IsDepth()) return Fail(ERR_INVALIDCALL, "blit between colour and depth");
    const Rect from = sourceRect ? *sourceRect : WholeRect(source->Desc());
    const Rect to = destRect ? *destRect : WholeRect(dest->Desc());
    if (!InsideSurface(from, source->Desc()) || !InsideSurface(to, dest->Desc()))
        return Fail(ERR_INVALIDCALL, "blit rectangle outside its surface");
    const bool depth = source->IsDepth();
    // Depth skips the resolve step, so both sides need the same sample setting.
    if (depth && source->Desc().multiSampleType != dest->Desc().multiSampleType)
        return Fail(ERR_INVALIDCALL, "depth blits cannot resolve samples");
    if (depth &&
        (from.right - from.left != to.right - to.left || from.bottom - from.top != to.bottom - to.top))
        return Fail(ERR_INVALIDCALL, "depth blits cannot stretch");
    GLuint resolve = 0;
    const GLuint read = depth ? (BindSurfaceFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[0], source)
                                     ? m_blitFramebuffers[0]
                                     : 0)
                              : ResolvedReadFramebuffer(source, &resolve);
    // The target uses the third blit framebuffer because the first two may hold the source and its
    // resolved copy. If the source failed, the target is not touched.
    const bool ok = read && BindSurfaceFramebuffer(GL_DRAW_FRAMEBUFFER, m_blitFramebuffers[2], dest);
    if (ok) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glDisable(GL_SCISSOR_TEST);
        m_dirty |= DIRTY_RASTER;
        // Both surfaces keep their top row first, so rectangles carry over unchanged.
        const GLbitfield mask =
            depth ? (GL_DEPTH_BUFFER_BIT |
                     (source->HasStencil() && dest->HasStencil() ? GL_STENCIL_BUFFER_BIT : 0))
                  : GL_COLOR_BUFFER_BIT;
        // GL allows only nearest filtering for depth and stencil, so the filter argument counts
        // for colour alone. There, anything other than point or none becomes linear.
        glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                          mask,
                          !depth && filter != TEXF_POINT && filter != TEXF_NONE ? GL_LINEAR : GL_NEAREST);
    }
    // The temporary copy has to live until the blit has read it, and it is also released when the
    // target could not be bound.
    if (resolve) glDeleteRenderbuffers(1, &resolve);
    // Writing level 0 leaves the smaller levels outdated, so textures that generate their own
    // mipmaps rebuild them here.
    if (ok && dest->Container() && dest->Level() == 0 && (dest->Container()->Usage() & USAGE_AUTOGENMIPMAP))
        dest->Container()->GenerateMipSubLevels();
    return ok ? S_OK_RESULT : Fail(ERR_INVALIDCALL, "the surfaces cannot be blitted");
}

HResult Device::ColorFill(Surface* surface, const Rect* rect, uint32_t color)
{
    if (!surface || surface->IsDepth()) return Fail(ERR_INVALIDCALL, "nothing to fill");
    const Rect area = rect ? *rect : WholeRect(surface->Desc());
    if (!InsideSurface(area, surface->Desc()))
        return Fail(ERR_INVALIDCALL, "fill rectangle outside its surface");
    if (!BindSurfaceFramebuffer(GL_DRAW_FRAMEBUFFER, m_blitFramebuffers[2], surface))
        return Fail(ERR_INVALIDCALL, "the surface cannot be filled");
    // A clear obeys both the colour mask and the scissor test. The mask is opened so that all
    // channels are written, and the scissor confines the clear to the requested area.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    // GL takes a corner and a size: left 10, top 20, right 30, bottom 50 becomes 10, 20, 20, 30.
    // No vertical flip is needed because surfaces store their top row first.
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // The colour is packed as alpha, red, green, blue from the highest byte down. For example,
    // 0x80FF0000 gives red 1.0, green and blue 0 and alpha about 0.5.
    const float rgba[4] = {float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                           float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f};
    glClearBufferfv(GL_COLOR, 0, rgba);
    // The colour mask is applied with the blend states and the scissor with the raster states, so
    // both groups must be set again.
    m_dirty |= DIRTY_BLEND | DIRTY_RASTER;
    return S_OK_RESULT;
}

// Reads the whole surface into a vector of 8-bit channels, replacing its previous contents. GL
// converts from the surface's own format.
HResult Device::ReadSurface(Surface* surface, ReadbackFormat format, std::vector<uint8_t>* pixels)
{
    if (!surface || !pixels || surface->IsDepth()) return Fail(ERR_INVALIDCALL, "nothing to read");
    GLuint resolve = 0;
    const GLuint read = ResolvedReadFramebuffer(surface, &resolve);
    if (!read) return Fail(ERR_INVALIDCALL, "the surface cannot be read");
    const SurfaceDesc& desc = surface->Desc();
    const uint32_t bytes = format == ReadbackFormat::Bgr ? 3 : 4;
    // Rows are packed without gaps. Widening the width first keeps the product out of 32-bit
    // arithmetic; 640 by 480 in Bgr takes 921600 bytes.
    pixels->assign(size_t(desc.width) * desc.height * bytes, 0);
    const GLenum glFormat = format == ReadbackFormat::Bgr    ? GL_BGR
                            : format == ReadbackFormat::Bgra ? GL_BGRA
                                                             : GL_RGBA;
    {
        PixelStoreScope store(0);
        // Rows come out in storage order, which is top row first.
        glReadPixels(0, 0, GLsizei(desc.width), GLsizei(desc.height), glFormat, GL_UNSIGNED_BYTE,
                     pixels->data());
    }
    if (resolve) glDeleteRenderbuffers(1, &resolve);
    // Alpha is the last of the four bytes in both layouts, so the loop starts at 3 and steps by 4.
    // Formats without alpha are made opaque here.
    if (bytes == 4 && !HasAlpha(desc.format))
        for (size_t i = 3; i < pixels->size(); i += 4)
            (*pixels)[i] = 0xFF;
    return S_OK_RESULT;
}

// Copies a render target into a lockable texture surface of the same size and format, resolving
// samples first if needed. Unlike ReadSurface, it keeps the pixel format and writes straight into
// the locked memory.
HResult Device::GetRenderTargetData(Surface* renderTarget, Surface* dest)
{
    if (!renderTarget || !dest || !dest->Container()) return Fail(ERR_INVALIDCALL, "bad surfaces");
    const SurfaceDesc& from = renderTarget->Desc();
    const SurfaceDesc& to = dest->Desc();
    const PixelFormat& pixel = LookupPixelFormat(to.format);
    // Compressed formats are refused because glReadPixels cannot deliver them.
    if (from.width != to.width || from.height != to.height || from.format != to.format || pixel.compressed)
        return Fail(ERR_INVALIDCALL, "the surfaces differ in size or format");
    GLuint resolve = 0;
    const GLuint read = ResolvedReadFramebuffer(renderTarget, &resolve);
    LockedRect locked;
    // The lock is attempted only if the source is readable. If the lock fails, the temporary copy
    // may already exist and has to be released here.
    if (!read || !Succeeded(dest->LockRect(&locked, nullptr, 0))) {
        if (resolve) glDeleteRenderbuffers(1, &resolve);
        return Fail(ERR_INVALIDCALL, "the surfaces cannot be copied");
    }
    // Binds the source again after the lock, so the read does not depend on what LockRect left
    // bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    {
        // The pitch is in bytes and the scope takes pixels: a pitch of 1024 at 4 bytes per pixel
        // gives 256. This keeps rows aligned when the pitch is wider than the image.
        PixelStoreScope store(uint32_t(locked.pitch) / pixel.bytesPerPixel);
        const GlPixelFormat& gl = LookupGlPixelFormat(to.format);
        glReadPixels(0, 0, GLsizei(to.width), GLsizei(to.height), gl.uploadFormat, gl.uploadType,
                     locked.bits);
    }
    if (resolve) glDeleteRenderbuffers(1, &resolve);
    // Closes the lock only after the pixels have arrived, since locked.bits is the destination of
    // the read.
    dest->UnlockRect();
    return S_OK_RESULT;
}

} // namespace pallomir::gfx

#pragma once
// A current OpenGL 3.3 core context. The device renders into framebuffer objects of its
// own, so a context only has to make itself current and, when it owns a window, show the
// window's default framebuffer.
#include <memory>
#include <string>

namespace pallomir::gfx {

class GlContext {
public:
    virtual ~GlContext() = default;

    virtual bool MakeCurrent() = 0;
    // Leaves the calling thread without a current context, so that another thread can
    // make this one current (a context is current on one thread at a time).
    virtual void ReleaseCurrent() = 0;
    // Shows the default framebuffer; contexts without a window do nothing.
    virtual void SwapBuffers() = 0;
    virtual bool HasWindow() const = 0;
    // Size in pixels of the default framebuffer (0 x 0 without a window).
    virtual void DrawableSize(int& width, int& height) const = 0;
    virtual void SetSwapInterval(int interval) = 0;
};

// An offscreen context that needs no display: a surfaceless EGL context, or one bound to a
// small pbuffer where the platform offers no surfaceless display. Null with a reason in
// error when no context can be made.
std::unique_ptr<GlContext> CreateOffscreenContext(std::string* error);

} // namespace pallomir::gfx

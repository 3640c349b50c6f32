/*
 * Declares a GlContext that has no window and owns its EGL display, context and optional pbuffer,
 * hence no copying. Window operations do nothing, and the drawable size is reported as 0 x 0.
 */
#pragma once
#include "platform/gfx/GlContext.h"

#include <epoxy/egl.h>

namespace pallomir::gfx {

class EglOffscreenContext : public GlContext {
public:
    static std::unique_ptr<EglOffscreenContext> Create(std::string* error);
    ~EglOffscreenContext() override;
    EglOffscreenContext(const EglOffscreenContext&) = delete;
    EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    void SwapBuffers() override {}
    bool HasWindow() const override { return false; }
    void DrawableSize(int& width, int& height) const override { width = height = 0; }
    void SetSwapInterval(int) override {}

private:
    // Private, so that callers get objects only through Create, after Initialise has succeeded.
    EglOffscreenContext() = default;
    bool Initialise(std::string* error);
    bool OpenDisplay(std::string* error);
    bool CreateContext(std::string* error);

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    // Null means that the context was created without a config and has no pbuffer.
    EGLConfig m_config = nullptr;
};

} // namespace pallomir::gfx

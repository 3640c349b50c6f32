/*
 * Sets up a desktop OpenGL 3.3 core context through EGL without any window. Create builds the
 * object and runs Initialise, which opens a display, creates the context on it and makes it
 * current on the calling thread; each step works on the handles the one before left in the
 * members. A step that fails stores its reason through the optional error pointer, and the
 * half-built object is destroyed, so the destructor has to cope with whichever handles exist by
 * then.
 */
#include "platform/gfx/gl/EglOffscreenContext.h"

#include <cstdio>

namespace pallomir::gfx {

namespace {

// eglGetError reports on the latest EGL call of this thread, so call this directly after the
// failing call, before any other EGL call replaces its code.
std::string EglErrorText(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s (EGL error 0x%x)", what, unsigned(eglGetError()));
    return text;
}

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

} // namespace

std::unique_ptr<GlContext> CreateOffscreenContext(std::string* error)
{
    return EglOffscreenContext::Create(error);
}

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(std::string* error)
{
    std::unique_ptr<EglOffscreenContext> context(new EglOffscreenContext());
    // Returning null destroys the partly built object, and its destructor releases what Initialise
    // had already opened.
    if (!context->Initialise(error)) return nullptr;
    return context;
}

EglOffscreenContext::~EglOffscreenContext()
{
    // OpenDisplay leaves EGL_NO_DISPLAY behind when it fails, and without a display no context or
    // surface can have been created.
    if (m_display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context or surface while it is current, so both are unbound first.
    // The display goes last because the destroy calls need it.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
    if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
    eglTerminate(m_display);
}

bool EglOffscreenContext::Initialise(std::string* error)
{
    if (!OpenDisplay(error)) return false;
    if (!CreateContext(error)) return false;
    if (!MakeCurrent()) {
        SetError(error, EglErrorText("eglMakeCurrent failed"));
        return false;
    }
    return true;
}

bool EglOffscreenContext::OpenDisplay(std::string* error)
{
    // The surfaceless platform works with no X server or GPU at all (CI, llvmpipe).
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        m_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // A display counts as opened only once it is initialised. Otherwise this attempt is
        // dropped without an error text and the default display is tried.
        if (m_display != EGL_NO_DISPLAY && eglInitialize(m_display, &major, &minor)) return true;
        m_display = EGL_NO_DISPLAY;
    }
    m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor)) {
        m_display = EGL_NO_DISPLAY;
        SetError(error, EglErrorText("no EGL display could be opened"));
        return false;
    }
    return true;
}

bool EglOffscreenContext::CreateContext(std::string* error)
{
    // eglCreateContext makes a context for the API bound on this thread, and EGL starts out with
    // OpenGL ES, so desktop GL has to be chosen first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, EglErrorText("eglBindAPI(EGL_OPENGL_API) failed"));
        return false;
    }
    const bool surfaceless = epoxy_has_egl_extension(m_display, "EGL_KHR_surfaceless_context");
    const bool configless = epoxy_has_egl_extension(m_display, "EGL_KHR_no_config_context") ||
                            epoxy_has_egl_extension(m_display, "EGL_MESA_configless_context");
    // Going without a config takes both abilities: binding without a surface and creating without
    // a config. If either is missing a config is chosen, and a non-null m_config then also leads
    // to a pbuffer below.
    if (!surfaceless || !configless) {
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig succeeds with a count of 0 when nothing matches, so the count is checked
        // as well.
        if (!eglChooseConfig(m_display, configAttribs, &m_config, 1, &count) || count < 1) {
            SetError(error, EglErrorText("no EGL pbuffer configuration"));
            return false;
        }
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    m_context =
        eglCreateContext(m_display, m_config ? m_config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (m_context == EGL_NO_CONTEXT) {
        SetError(error, EglErrorText("an OpenGL 3.3 core context could not be created"));
        return false;
    }
    if (m_config) {
        // One pixel is enough, as the pbuffer only gives eglMakeCurrent a surface to bind.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, m_config, pbufferAttribs);
        if (m_surface == EGL_NO_SURFACE) {
            SetError(error, EglErrorText("the pbuffer could not be created"));
            return false;
        }
    }
    return true;
}

// Without a pbuffer m_surface is EGL_NO_SURFACE, which the surfaceless context extension accepts
// for drawing and reading.
bool EglOffscreenContext::MakeCurrent()
{
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

void EglOffscreenContext::ReleaseCurrent()
{
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace pallomir::gfx

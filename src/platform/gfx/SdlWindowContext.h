#pragma once
#include "platform/gfx/GlContext.h"

// SDL's own declaration of its window type, so that users of this header need not parse SDL.
struct SDL_Window;

namespace pallomir::gfx {

// A context on a window the caller made (with SDL_WINDOW_OPENGL). The window stays the
// caller's; the context is deleted with this object.
class SdlWindowContext : public GlContext {
public:
    static std::unique_ptr<SdlWindowContext> Create(SDL_Window* window, std::string* error);
    ~SdlWindowContext() override;
    SdlWindowContext(const SdlWindowContext&) = delete;
    SdlWindowContext& operator=(const SdlWindowContext&) = delete;

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    void SwapBuffers() override;
    bool HasWindow() const override { return true; }
    void DrawableSize(int& width, int& height) const override;
    void SetSwapInterval(int interval) override;

private:
    // context is an SDL_GLContext (which SDL defines as void*).
    SdlWindowContext(SDL_Window* window, void* context) : m_window(window), m_context(context) {}

    SDL_Window* m_window;
    void* m_context;
};

} // namespace pallomir::gfx

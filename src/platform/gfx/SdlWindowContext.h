#pragma once
#include "platform/gfx/GlContext.h"

#include <SDL.h>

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
    SdlWindowContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}

    SDL_Window* m_window;
    SDL_GLContext m_context;
};

} // namespace pallomir::gfx

/*
 * Implements the context interface over SDL for a window supplied by the caller. Create requests a
 * double-buffered 3.3 core context and returns either the wrapper or null with a reason; the other
 * methods forward to SDL using the stored window and context.
 */
#include "platform/gfx/SdlWindowContext.h"

#include <SDL.h>
#include <type_traits>

namespace pallomir::gfx {

static_assert(std::is_same_v<SDL_GLContext, void*>, "the header holds the context as void*");

std::unique_ptr<SdlWindowContext> SdlWindowContext::Create(SDL_Window* window, std::string* error)
{
    if (!window) {
        if (error) *error = "no window given";
        return nullptr;
    }
    // SDL reads these attributes when it creates a context, so they must be set before that call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("an OpenGL 3.3 core context could not be created: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlWindowContext>(new SdlWindowContext(window, context));
}

SdlWindowContext::~SdlWindowContext()
{
    SDL_GL_DeleteContext(m_context);
}

bool SdlWindowContext::MakeCurrent()
{
    // SDL returns 0 on success, hence the comparison.
    return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

void SdlWindowContext::SwapBuffers()
{
    SDL_GL_SwapWindow(m_window);
}

void SdlWindowContext::DrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void SdlWindowContext::SetSwapInterval(int interval)
{
    // SDL applies the interval to the current context, so call MakeCurrent first.
    SDL_GL_SetSwapInterval(interval);
}

void SdlWindowContext::ReleaseCurrent()
{
    SDL_GL_MakeCurrent(m_window, nullptr);
}

} // namespace pallomir::gfx

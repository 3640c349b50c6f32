/*
 * Asks SDL for each display's name, desktop mode and usable modes, and asks OpenGL for the
 * renderer's name and sample limit. TQQueryDisplaySystem starts the video system first, because
 * the SDL queries depend on it, then adds one entry per display and ends with the renderer query.
 * Desktop and listed modes both pass through ModeFromSDL, so they have the same form. An SDL call
 * that fails leads to a fallback value or a shorter list, not to an error for the caller.
 */
#include "engine/core/DisplayEnumeration.h"

#include "platform/window/TQVideo.h"

#include <SDL.h>

namespace quarn {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlMaxSamples = 0x8D57;
constexpr std::uint32_t kAssumedSamples = 4;
constexpr const char* kUnknownRenderer = "OpenGL renderer";

// Channel order is dropped here: RGB565 and BGR565 both become R5G6B5, and the alpha bit of
// ARGB1555 becomes the unused bit of X1R5G5B5.
D3DFORMAT FormatFromSDL(Uint32 format)
{
    switch (format) {
    case SDL_PIXELFORMAT_ARGB2101010:
        return TQFMT_A2R10G10B10;
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_BGR565:
        return TQFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
    case SDL_PIXELFORMAT_ARGB1555:
        return TQFMT_X1R5G5B5;
    default:
        // 24 and 32-bit desktops, and drivers that do not say: the renderer draws 8 bits a channel.
        return TQFMT_X8R8G8B8;
    }
}

D3DDISPLAYMODE ModeFromSDL(const SDL_DisplayMode& mode)
{
    D3DDISPLAYMODE result;
    result.Width = static_cast<std::uint32_t>(mode.w);
    result.Height = static_cast<std::uint32_t>(mode.h);
    // SDL reports 0 for an unspecified rate. A negative rate also becomes 0, since the cast would
    // turn it into a huge unsigned number.
    result.RefreshRate = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
    result.Format = FormatFromSDL(mode.format);
    return result;
}

TQDisplayDesc QueryDisplay(int index)
{
    TQDisplayDesc display;
    const char* name = SDL_GetDisplayName(index);
    display.Name = name ? name : "";
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) display.DesktopMode = ModeFromSDL(mode);
    // SDL returns a negative count on failure; the loop then does not run and the desktop mode
    // below fills the list.
    const int count = SDL_GetNumDisplayModes(index);
    for (int i = 0; i < count; ++i) {
        // The offscreen driver lists a mode of 0 x 0, which no window can use.
        if (SDL_GetDisplayMode(index, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            display.Modes.push_back(ModeFromSDL(mode));
    }
    // Some drivers list no modes at all; the desktop's own mode is always there.
    if (display.Modes.empty() && display.DesktopMode.Width > 0) display.Modes.push_back(display.DesktopMode);
    return display;
}

// Asks the renderer its name and sample limit through a throw-away hidden window.
void QueryRenderer(TQDisplaySystem& system)
{
    // Set before anything can fail, so the early return and a missing GL function both leave these
    // values in place.
    system.RendererName = kUnknownRenderer;
    system.MaxSamples = kAssumedSamples;
    // SDL makes a new context current as it creates it, so the caller's window and context are
    // remembered here and put back at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        using GetIntegerv = void (*)(unsigned, int*);
        // Looked up while the new context is current, as SDL requires for GL entry points.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
        if (getString) {
            if (const unsigned char* renderer = getString(kGlRenderer)) {
                system.RendererName = reinterpret_cast<const char*>(renderer);
            }
        }
        if (getIntegerv) {
            int samples = 0;
            getIntegerv(kGlMaxSamples, &samples);
            if (samples > 0) system.MaxSamples = static_cast<std::uint32_t>(samples);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
}

} // namespace

TQDisplaySystem TQQueryDisplaySystem()
{
    TQDisplaySystem system;
    // Without video the result is returned as constructed: no displays, and no renderer query.
    if (!Tolvark::GUI::TQInitVideo()) return system;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
        system.Displays.push_back(QueryDisplay(i));
    QueryRenderer(system);
    return system;
}

} // namespace quarn

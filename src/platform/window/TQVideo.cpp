/*
 * Starts SDL's video system once and tells which driver runs. Start prefers the real desktop and
 * falls back to the offscreen driver, so windows can be created on a machine without a display;
 * TQHasDisplay tells the two cases apart.
 */
#include "platform/window/TQVideo.h"

#include "IO/CTQLog.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace Tolvark::GUI {

namespace {

constexpr const char* kOffscreen = "offscreen";

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool TryInit()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    IO::TQLogErrorNoThrow(std::string("Video driver could not start: ") + SDL_GetError() + "\r\n");
    return false;
}

bool Start()
{
    // An explicit choice of driver is the user's; only without one do we pick.
    if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kOffscreen, SDL_HINT_OVERRIDE);
    }
    if (TryInit()) return true;
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // Offscreen was already the driver that failed, so a second try would be pointless.
    if (hint && std::string(hint) == kOffscreen) return false;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kOffscreen, SDL_HINT_OVERRIDE);
    return TryInit();
}

} // namespace

bool TQInitVideo()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // The lock makes check and start one step, so concurrent callers do not both start SDL.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    static bool atExitRegistered = false;
    if (!Start()) return false;
    // Video may be stopped and started again; SDL_Quit is still registered just once.
    if (!atExitRegistered) {
        atExitRegistered = true;
        std::atexit(SDL_Quit);
    }
    return true;
}

bool TQHasDisplay()
{
    if (!TQInitVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Both excluded drivers run without a visible screen.
    return driver && std::string(driver) != kOffscreen && std::string(driver) != "dummy";
}

const char* TQVideoDriverName()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

} // namespace Tolvark::GUI

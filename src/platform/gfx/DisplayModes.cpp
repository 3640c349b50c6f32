/*
 * Turns what SDL reports about monitors into DisplayMode values in device formats. The functions
 * that take a display index check it against DisplayCount, which yields 0 until SDL video is
 * running, so that index check also covers the uninitialised case. Both mode queries convert
 * through FromSdl, so a desktop mode compares equal to its entry in the list.
 */
#include "platform/gfx/DisplayModes.h"

#include "platform/gfx/GfxEnums.h"

#include <SDL.h>
#include <algorithm>

namespace pallomir::gfx {

namespace {

// Several SDL formats can land on the default X8R8G8B8, so modes that differ in SDL may become
// equal here.
uint32_t DeviceFormat(Uint32 sdlFormat)
{
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565:
        return TQFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return TQFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB2101010:
        return TQFMT_A2R10G10B10;
    default:
        return TQFMT_X8R8G8B8;
    }
}

DisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    // Clamping first keeps a negative rate from turning into a huge unsigned number.
    return DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(std::max(mode.refresh_rate, 0)),
                       DeviceFormat(mode.format)};
}

} // namespace

int DisplayCount()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    return std::max(SDL_GetNumVideoDisplays(), 0);
}

std::vector<DisplayMode> ListDisplayModes(int display)
{
    std::vector<DisplayMode> modes;
    if (display < 0 || display >= DisplayCount()) return modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(FromSdl(mode));
    }
    // The comparison covers all four fields because std::unique drops only neighbouring equals;
    // leaving one out could keep duplicates apart.
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width) return a.width > b.width;
        if (a.height != b.height) return a.height > b.height;
        if (a.refreshRate != b.refreshRate) return a.refreshRate > b.refreshRate;
        return a.format < b.format;
    });
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

bool DesktopDisplayMode(int display, DisplayMode* mode)
{
    if (!mode || display < 0 || display >= DisplayCount()) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
    *mode = FromSdl(desktop);
    return true;
}

std::vector<uint32_t> MultisampleCounts(int maxSamples)
{
    std::vector<uint32_t> counts{0};
    // A maxSamples of 8 gives 0, 2, 4, 8; 1 or less gives just 0; nothing above 16 is offered.
    for (int samples = 2; samples <= maxSamples && samples <= 16; samples *= 2)
        counts.push_back(uint32_t(samples));
    return counts;
}

} // namespace pallomir::gfx

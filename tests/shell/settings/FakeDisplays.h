/*
 * Builds display descriptions by hand, so that tests of the settings know exactly which modes,
 * formats and sample counts an enumeration will find. A test sets the requirements on a
 * DisplayEnumeration and then passes Enumerate a system made from these helpers.
 */
#pragma once
// A made-up machine for the settings tests: one or more displays with known modes.
#include "engine/core/DisplayEnumeration.h"

namespace pallomir::test {

inline quarn::D3DDISPLAYMODE Mode(std::uint32_t w, std::uint32_t h, std::uint32_t hz,
                                  quarn::D3DFORMAT f = quarn::TQFMT_X8R8G8B8)
{
    quarn::D3DDISPLAYMODE mode;
    mode.Width = w;
    mode.Height = h;
    mode.RefreshRate = hz;
    mode.Format = f;
    return mode;
}

inline quarn::TQDisplayDesc Display(const char* name, quarn::D3DDISPLAYMODE desktop,
                                    std::vector<quarn::D3DDISPLAYMODE> modes)
{
    quarn::TQDisplayDesc display;
    display.Name = name;
    display.DesktopMode = desktop;
    display.Modes = std::move(modes);
    return display;
}

// 800 x 600 comes at 70 and 75 Hz but not at the desktop's 60, and 1280 x 1024 has an extra mode
// of rate 0; tests rely on both.
inline quarn::TQDisplayDesc StandardDisplay()
{
    return Display("Screen 0", Mode(1280, 1024, 60),
                   {Mode(640, 480, 60), Mode(800, 600, 70), Mode(800, 600, 75), Mode(1024, 768, 60),
                    Mode(1024, 768, 70), Mode(1024, 768, 85), Mode(1280, 1024, 60), Mode(1280, 1024, 0)});
}

inline quarn::TQDisplaySystem System(std::vector<quarn::TQDisplayDesc> displays, std::uint32_t maxSamples = 4)
{
    quarn::TQDisplaySystem system;
    system.RendererName = "Test renderer";
    system.MaxSamples = maxSamples;
    system.Displays = std::move(displays);
    return system;
}

// The requirements the player starts with.
inline void PlayerRequirements(quarn::DisplayEnumeration& e)
{
    // Set these before Enumerate, which does the filtering.
    e.AppMinColorChannelBits = 8;
    e.AppMinAlphaChannelBits = 0;
    e.AppUsesDepthBuffer = true;
    e.AppMinDepthBits = 15;
    e.AppMinStencilBits = 8;
}

} // namespace pallomir::test

#pragma once
// What the display settings can offer: the display modes SDL reports and the multisample
// counts the GL limits allow.
#include <cstdint>
#include <vector>

namespace pallomir::gfx {

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0; // Hz, 0 when unknown
    uint32_t format = 0;      // device format of the desktop pixels (TQFMT_X8R8G8B8, ...)

    bool operator==(const DisplayMode&) const = default;
};

int DisplayCount();
// The modes of one display, largest first, without duplicates; empty when SDL video is
// not initialised or the display does not exist.
std::vector<DisplayMode> ListDisplayModes(int display);
bool DesktopDisplayMode(int display, DisplayMode* mode);
// Multisample counts to offer: 0 (none) and the powers of two from 2 up to maxSamples.
std::vector<uint32_t> MultisampleCounts(int maxSamples);

} // namespace pallomir::gfx

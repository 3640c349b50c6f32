#pragma once
// How the settings dialog names modes, rates, multisample types, presentation intervals and
// aspect ratios.
#include "engine/core/D3DTypes.h"

#include <string>

namespace quarn {

std::string TQPresentIntervalText(std::uint32_t presentInterval);
std::string TQMultisampleTypeText(std::uint32_t type);
std::string TQRefreshRateText(std::uint32_t hertz);
std::string TQResolutionText(std::uint32_t width, std::uint32_t height);

struct TQAspectRatio {
    const char* text;
    float value; // width over height
};
// The aspect ratios offered, in the dialog's order.
extern const TQAspectRatio kAspectRatios[12];

} // namespace quarn

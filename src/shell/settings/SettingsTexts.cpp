/*
 * Turns Direct3D setting values into the texts shown in the dialog's lists and holds the table of
 * aspect ratios. The functions keep no state, and interval or multisample values they don't know
 * get a fixed text instead of an error.
 */
#include "shell/settings/SettingsTexts.h"

namespace quarn {

// Entry 0 is what the dialog model falls back to when a stored ratio matches none of these, so the
// order matters beyond display.
const TQAspectRatio kAspectRatios[12] = {
    {"4:3", 4.0f / 3.0f},   {"5:4", 5.0f / 4.0f},     {"16:9", 16.0f / 9.0f}, {"16:10", 16.0f / 10.0f},
    {"2:1", 2.0f / 1.0f},   {"3:2", 3.0f / 2.0f},     {"3:4", 3.0f / 4.0f},   {"4:5", 4.0f / 5.0f},
    {"9:16", 9.0f / 16.0f}, {"10:16", 10.0f / 16.0f}, {"1:2", 1.0f / 2.0f},   {"2:3", 2.0f / 3.0f},
};

std::string TQPresentIntervalText(std::uint32_t presentInterval)
{
    switch (presentInterval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
        return "Default";
    case D3DPRESENT_INTERVAL_ONE:
        return "At Vertical Retrace";
    case D3DPRESENT_INTERVAL_TWO:
        return "Every 2 VRetraces";
    case D3DPRESENT_INTERVAL_THREE:
        return "Every 3 VRetraces";
    case D3DPRESENT_INTERVAL_FOUR:
        return "Every 4 VRetraces";
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return "Immediate";
    default:
        return "Unknown PresentInterval";
    }
}

std::string TQMultisampleTypeText(std::uint32_t type)
{
    if (type == D3DMULTISAMPLE_NONE) return "None";
    if (type == D3DMULTISAMPLE_NONMASKABLE) return "Nonmaskable";
    // Values 0 and 1 were handled above, so this covers 2 to 16: 4 gives "4 samples", 17 is
    // unknown.
    if (type <= 16) return std::to_string(type) + " samples";
    return "Unknown Multisample Type";
}

std::string TQRefreshRateText(std::uint32_t hertz)
{
    return hertz == 0 ? "Default Rate" : std::to_string(hertz) + " Hz";
}

std::string TQResolutionText(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace quarn

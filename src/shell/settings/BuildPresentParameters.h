#pragma once
#include "engine/core/D3DPresentParameters.h"
#include "shell/settings/DisplaySettings.h"

namespace quarn {

// The device's creation parameters from the half of the settings in use.
D3DPresentParameters BuildPresentParameters(const DisplaySettings& settings, SDL_Window* deviceWindow);

} // namespace quarn

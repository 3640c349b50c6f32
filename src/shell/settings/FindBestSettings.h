#pragma once
// The first choice of display settings, before the user sees the dialog.
#include "engine/core/DisplayEnumeration.h"
#include "shell/settings/DisplaySettings.h"

namespace quarn {

// Fills both halves for the preferred back-buffer size and multisample type; false when
// no windowed or no full-screen configuration qualifies. The result is full-screen; the
// caller decides which half to use.
bool FindBestSettings(const DisplayEnumeration& enumeration, D3DMULTISAMPLE_TYPE preferredMultisample,
                      int preferredWidth, int preferredHeight, DisplaySettings& settings);

} // namespace quarn

#pragma once
// The modal "Demo settings" dialog, drawn with Dear ImGui in a window of its own.
#include "engine/core/DisplayEnumeration.h"
#include "shell/settings/DisplaySettings.h"

#include <functional>

struct SDL_Window;

namespace quarn {

struct SettingsDialogOptions {
    // Called after each frame is drawn and before it is shown (tests read the picture here).
    std::function<void(SDL_Window*)> onFrame;
    // Opens a link's target; the desktop's opener unless replaced.
    std::function<void(const char* target)> openLink;
};

// Lets the user edit the settings. Returns 0 for "Start" (the settings then hold the
// choices) and 1 for "Cancel" or a closed dialog (the settings stay as they were).
// "Loop Demo" writes loopDemo whenever it is clicked. Without a display there is nobody to
// ask: the settings are taken as they are and 0 is returned.
int TQRunSettingsDialog(const DisplayEnumeration& enumeration, DisplaySettings& settings, bool& loopDemo,
                        const SettingsDialogOptions& options = {});

} // namespace quarn

#pragma once
// Closing a window the way a person does: through the window manager.
#include <string>

namespace pallomir::test {

// Asks the window manager to close the window with this id ("0x..." as xwininfo prints it),
// as its title bar's close button does; the manager then sends the window's owner the
// request to close (WM_DELETE_WINDOW). False when the display or the window cannot be
// reached.
bool AskWindowManagerToClose(const std::string& windowId);

} // namespace pallomir::test

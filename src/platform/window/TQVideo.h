#pragma once
// Starting SDL's video once per process. Without a display (no $DISPLAY and no
// $WAYLAND_DISPLAY) or when the usual driver cannot start, the offscreen driver is taken,
// so the whole player also runs on a machine without a screen.

namespace Tolvark::GUI {

// True when some video driver is running (after this call or an earlier one).
bool TQInitVideo();
// True when the video runs on a real display that a person can see.
bool TQHasDisplay();
// The name of the running video driver, or "" before TQInitVideo succeeded.
const char* TQVideoDriverName();

} // namespace Tolvark::GUI

/*
 * Sends the root window a _NET_CLOSE_WINDOW message over a display connection opened for this one
 * call.
 */
#include "shell/X11CloseWindow.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace pallomir::test {

bool AskWindowManagerToClose(const std::string& windowId)
{
    // Base 0 makes strtoul accept the "0x" prefix; text without a number gives 0 and is refused
    // before a display is opened.
    const Window window = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 0));
    if (window == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // the request comes from a pager or task bar, i.e. the user
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    // Nonzero means the message was sent, not that the window has closed.
    return sent != 0;
}

} // namespace pallomir::test

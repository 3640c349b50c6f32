#include "platform/window/CTQSDLMessageBoxPresenter.h"

#include "Data/CTQString.h"
#include "IO/CTQLog.h"
#include "platform/window/CTQWindow.h"
#include "platform/window/TQVideo.h"

#include <SDL.h>

namespace Tolvark::GUI {

namespace {

Uint32 KindFlags(const TQMessageBoxRequest& request)
{
    if (request.plain) return SDL_MESSAGEBOX_INFORMATION;
    switch (request.kind) {
    case 2:
        return SDL_MESSAGEBOX_ERROR;
    case 1:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// SDL tries a desktop helper program first when a box has no parent window, and on X
// displays that attempt can take the whole display down. A parent avoids it: the window
// that has the keyboard, else the main window, else a hidden window kept for this purpose
// (centred, so the box appears in the middle of the screen).
SDL_Window* ParentWindow()
{
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) return focus;
    if (SDL_Window* main = CTQWindow::MainSDLWindow()) return main;
    static SDL_Window* hidden =
        SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 320, SDL_WINDOW_HIDDEN);
    return hidden;
}

} // namespace

std::string CTQSDLMessageBoxPresenter::MessageText(const TQMessageBoxRequest& request)
{
    if (request.plain || request.headline.empty()) return request.body;
    return request.headline + "\n\n" + request.body;
}

void CTQSDLMessageBoxPresenter::Present(const TQMessageBoxRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string text = MessageText(request);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = KindFlags(request) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = ParentWindow();
    data.title = request.caption.c_str();
    data.message = text.c_str();
    data.numbuttons = request.plain ? 1 : 2; // a plain box has "OK" only
    data.buttons = buttons;
    TQLogMessageBox(request);
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) == 0) return;
    // A box that cannot appear must not lose its message: it goes to standard error as well
    // (the information log has it already), and the failure to the error log.
    IO::TQLogErrorNoThrow(
        Data::CTQString::Format("An exception occurred in CTQMessageBox::Show. GetLastError returned: '%s'",
                                SDL_GetError())
            .c_str() +
        std::string("\r\n"));
    CTQHeadlessMessageBoxPresenter::WriteToStandardError(request);
}

bool TQInstallMessageBoxPresenter()
{
    if (!TQHasDisplay()) return false;
    static CTQSDLMessageBoxPresenter presenter;
    CTQMessageBox::SetPresenter(&presenter);
    return true;
}

} // namespace Tolvark::GUI

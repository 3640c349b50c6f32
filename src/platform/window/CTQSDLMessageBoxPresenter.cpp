#include "platform/window/CTQSDLMessageBoxPresenter.h"

#include "Data/CTQString.h"
#include "IO/CTQLog.h"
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
    data.window = SDL_GetKeyboardFocus();
    data.title = request.caption.c_str();
    data.message = text.c_str();
    data.numbuttons = request.plain ? 1 : 2; // a plain box has "OK" only
    data.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) == 0) return;
    // A box that cannot appear must not lose its message: it goes to standard error and
    // the information log instead, and the failure to the error log.
    IO::TQLogErrorNoThrow(Data::CTQString::Format(
                              "An exception occurred in CTQMessageBox::Show. GetLastError returned: '%s'",
                              SDL_GetError())
                              .c_str() +
                          std::string("\r\n"));
    CTQHeadlessMessageBoxPresenter().Present(request);
}

bool TQInstallMessageBoxPresenter()
{
    if (!TQHasDisplay()) return false;
    static CTQSDLMessageBoxPresenter presenter;
    CTQMessageBox::SetPresenter(&presenter);
    return true;
}

} // namespace Tolvark::GUI

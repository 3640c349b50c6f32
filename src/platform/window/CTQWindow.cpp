/*
 * Wraps one SDL window and makes it behave like a Win32 window. Pump takes either one posted
 * message or one SDL event; Translate turns the event into zero or more window messages, and
 * SendMessage passes each to the hooks and then to its handler or DefaultProcedure. Create must
 * come before Pump, and it can be called again to replace the window while handlers and hooks
 * stay. Closing only marks and hides the window; the SDL window is freed by the destructor or by
 * the next Create. Process-wide atomics hold the main window and the one-time video start.
 */
#include "platform/window/CTQWindow.h"

#include "Data/Exceptions/CTQException.h"
#include "GUI/CTQMessageBox.h"
#include "platform/window/TQVideo.h"
#include "platform/window/TQVirtualKeys.h"
#include "platform/window/TQWindowIcon.h"

#include <SDL.h>

#include <atomic>

namespace Tolvark::GUI {

using Data::Exceptions::CTQException;

namespace {

std::atomic<int> g_registrations{0};
std::atomic<bool> g_registered{false};
// Does not own the window. Whoever destroys an SDL window clears this first, so that MainSDLWindow
// does not return a dangling pointer.
std::atomic<SDL_Window*> g_mainWindow{nullptr};

// Events that CTQWindow::PostMessage puts into SDL's queue carry this type.
Uint32 PostedEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Packs key data as Win32 does, but with SDL's scan code. For scan code 4 a first press gives
// 0x00040001, a repeat 0x40040001 and a release 0xC0040001.
LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool down)
{
    // Repeat count 1, the scan code in bits 16-23, bit 30 for a key that was already down,
    // bit 31 for a release.
    std::uintptr_t value = 1u | ((static_cast<std::uintptr_t>(key.keysym.scancode) & 0xFF) << 16);
    if (!down || key.repeat) value |= 1u << 30;
    if (!down) value |= 1u << 31;
    return static_cast<LPARAM>(value);
}

// WM_NULL marks a button without a message here, such as the side buttons; Translate then drops
// the event.
unsigned ButtonMessage(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

} // namespace

CTQWindow::CTQWindow(void* instance) : m_pInstance(instance)
{
    if (!g_registered.load()) {
        if (!TQInitVideo()) throw CTQException("Could not register window class");
        // Two constructors may both pass the check above; exchange lets only one of them count the
        // start.
        if (!g_registered.exchange(true)) ++g_registrations;
    }
    PostedEventType();
}

CTQWindow::~CTQWindow()
{
    // From here on SendMessage still calls the hooks but runs no handler, since a handler would
    // receive a half-destroyed object.
    m_bTearingDown = true;
    SDL_Window* self = m_pWindow;
    // Clears the main window only if it is still this one, so a window created later keeps its
    // place. The local copy is needed because a failed exchange overwrites its first argument.
    g_mainWindow.compare_exchange_strong(self, nullptr);
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    if (m_pIcon) SDL_FreeSurface(static_cast<SDL_Surface*>(m_pIcon));
}

int CTQWindow::ClassRegistrations()
{
    return g_registrations.load();
}

SDL_Window* CTQWindow::MainSDLWindow()
{
    return g_mainWindow.load();
}

void CTQWindow::AddHandler(unsigned message, Handler handler)
{
    // emplace keeps an existing handler, so one added before Create wins over the standard handler
    // for the same message. To replace a handler, remove it first.
    m_CHandlers.emplace(message, std::move(handler));
}

void CTQWindow::RemoveHandler(unsigned message)
{
    m_CHandlers.erase(message);
}

bool CTQWindow::AddHook(Hook hook, void* user)
{
    // Hooks are keyed by function alone: adding the same function with another user pointer is
    // refused and the first pointer stays.
    return m_CHooks.emplace(hook, user).second;
}

bool CTQWindow::RemoveHook(Hook hook)
{
    return m_CHooks.erase(hook) > 0;
}

void CTQWindow::Create(std::uint32_t style, int clientWidth, int clientHeight)
{
    // SDL reads these attributes while creating an OpenGL window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          clientWidth, clientHeight, flags);
    if (!window) throw CTQException("Window creation failed in CTQWindow::Create!");
    // The old window goes only after the new one exists, so a failed Create leaves the object as
    // it was.
    if (m_pWindow) {
        SDL_Window* previous = m_pWindow;
        g_mainWindow.compare_exchange_strong(previous, nullptr);
        SDL_DestroyWindow(m_pWindow);
    }
    m_pWindow = window;
    g_mainWindow.store(window);
    m_uStyle = style;
    m_bCreated = true;
    m_bClosed = false;
    m_iExitValue = 0;
    m_bPolling = true;
    m_bWaiting = false;
    // Messages posted for the previous window must not reach the new one.
    m_CPosted.clear();
    SDL_GetWindowPosition(window, &m_iX, &m_iY);
    // The handlers must be in place before WM_CREATE, whose own handler may already send WM_CLOSE
    // or WM_DESTROY.
    InstallStandardHandlers();
    SendMessage(WM_CREATE, 0, 0);
    if (style & WS_VISIBLE) Show();
}

void CTQWindow::InstallStandardHandlers()
{
    AddHandler(WM_DESTROY, [](CTQWindow& window, WPARAM, LPARAM) -> LRESULT {
        window.m_iExitValue = 0;
        window.m_bClosed = true;
        return 0;
    });
    AddHandler(WM_CLOSE, [](CTQWindow& window, WPARAM, LPARAM) -> LRESULT {
        window.Destroy();
        return 0;
    });
    AddHandler(WM_MOVE, [](CTQWindow& window, WPARAM, LPARAM second) -> LRESULT {
        // The coordinates are signed 16-bit halves, because a window left of or above the primary
        // display has negative ones: x = -5 travels as 0xFFFB and must come back as -5.
        window.m_iX = TQSignedLoWord(static_cast<std::uintptr_t>(second));
        window.m_iY = TQSignedHiWord(static_cast<std::uintptr_t>(second));
        return 0;
    });
}

void CTQWindow::Show()
{
    if (m_pWindow && !m_bClosed) SDL_ShowWindow(m_pWindow);
}

void CTQWindow::PlaceOnDisplay(int display)
{
    if (!m_pWindow) return;
    SDL_SetWindowPosition(m_pWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

bool CTQWindow::SetFullscreen(int width, int height, int refreshRate)
{
    if (!m_pWindow) return false;
    const int display = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = refreshRate;
    SDL_DisplayMode closest{};
    // A failed display lookup falls back to display 0. If no mode fits, the result is null, and
    // SDL then uses the window's size with the desktop's format and refresh rate.
    const SDL_DisplayMode* mode = SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest);
    if (SDL_SetWindowDisplayMode(m_pWindow, mode) != 0) return false;
    return SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

void CTQWindow::Destroy()
{
    if (!m_bCreated || m_bClosed) return;
    SendMessage(WM_DESTROY, 0, 0);
    // Set again because a caller's own WM_DESTROY handler may stand in place of the standard one
    // that sets it.
    m_bClosed = true;
    if (m_pWindow) SDL_HideWindow(m_pWindow);
}

void CTQWindow::LoadWindowIcon(bool big)
{
    (void)big; // SDL keeps one picture and lets the desktop scale it for both uses
    if (!m_pWindow) return;
    if (m_pIcon) {
        SDL_FreeSurface(static_cast<SDL_Surface*>(m_pIcon));
        // Cleared at once, so that a failed load below does not leave a freed surface for the
        // destructor to free again.
        m_pIcon = nullptr;
    }
    std::string error;
    SDL_Surface* icon = TQLoadWindowIcon(kIconResource, error);
    if (!icon) {
        CTQMessageBox().Show("Error loading icon", error.c_str());
        return;
    }
    m_pIcon = icon;
    SDL_SetWindowIcon(m_pWindow, icon);
}

void CTQWindow::ShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

LRESULT CTQWindow::SendMessage(unsigned message, WPARAM first, LPARAM second)
{
    // A handler may add or remove hooks; call the ones present when the message came.
    const std::map<Hook, void*> hooks = m_CHooks;
    for (const auto& [hook, user] : hooks)
        hook(user, m_pWindow, message, first, second);
    // The hooks above have run even during teardown; only handlers and default processing are
    // skipped.
    if (m_bTearingDown) return 0;
    auto found = m_CHandlers.find(message);
    if (found == m_CHandlers.end()) return DefaultProcedure(message, first, second);
    // Copied, so a handler that removes itself does not destroy the code it runs.
    Handler handler = found->second;
    return handler(*this, first, second);
}

LRESULT CTQWindow::DefaultProcedure(unsigned message, WPARAM first, LPARAM second)
{
    (void)first;
    switch (message) {
    case WM_CLOSE:
        Destroy();
        return 0;
    case WM_SETCURSOR:
        // Unhandled, the pointer over the client area is the ordinary arrow.
        if (static_cast<unsigned>(TQLoWord(static_cast<std::uintptr_t>(second))) == HTCLIENT)
            ShowCursor(true);
        return 0;
    default:
        return 0;
    }
}

void CTQWindow::PostMessage(unsigned message, WPARAM first, LPARAM second)
{
    // The message itself waits in m_CPosted; the SDL event carries no content and serves to wake a
    // Pump blocked in SDL_WaitEvent.
    m_CPosted.push_back({message, first, second});
    SDL_Event wake{};
    wake.type = PostedEventType();
    wake.user.windowID = m_pWindow ? SDL_GetWindowID(m_pWindow) : 0;
    SDL_PushEvent(&wake);
}

bool CTQWindow::Pump()
{
    if (!m_bCreated) throw CTQException("Window not yet created");
    if (m_bClosed) return true;
    if (!m_CPosted.empty()) {
        // Copied and removed before sending, because the handler may post again and so reallocate
        // the vector. One call handles one posted message, ahead of any SDL event.
        Message posted = m_CPosted.front();
        m_CPosted.erase(m_CPosted.begin());
        SendMessage(posted.message, posted.first, posted.second);
        return m_bClosed;
    }
    SDL_Event event;
    bool have = m_bPolling ? SDL_PollEvent(&event) == 1 : SDL_WaitEvent(&event) == 1;
    if (!have) {
        // Polling found nothing, so block until an event arrives. With a null argument SDL leaves
        // that event in the queue for the next Pump.
        if (m_bWaiting) SDL_WaitEvent(nullptr);
        return m_bClosed;
    }
    if (event.type == PostedEventType()) return m_bClosed; // its message is in m_CPosted
    std::vector<Message> messages;
    Translate(event, messages);
    for (const Message& message : messages) {
        SendMessage(message.message, message.first, message.second);
        // A message may close the window; the rest of the same event's messages are then dropped.
        if (m_bClosed) break;
    }
    return m_bClosed;
}

// SDL has one queue for all windows of the process, so events of other windows are filtered out by
// id. Types without a case, SDL_QUIT among them, pass.
bool CTQWindow::IsOurs(const SDL_Event& event) const
{
    Uint32 id = m_pWindow ? SDL_GetWindowID(m_pWindow) : 0;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID == id;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keys synthesised without a focused window still belong to the only window we have.
        return event.key.windowID == id || event.key.windowID == 0;
    case SDL_TEXTINPUT:
        return event.text.windowID == id || event.text.windowID == 0;
    case SDL_MOUSEMOTION:
        return event.motion.windowID == id;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID == id;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID == id;
    default:
        return true;
    }
}

void CTQWindow::Translate(const SDL_Event& event, std::vector<Message>& out) const
{
    if (!IsOurs(event)) return;
    switch (event.type) {
    case SDL_QUIT:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        int vk = TQVirtualKeyFromSDL(event.key.keysym.sym);
        if (vk == 0) break;
        // Recorded before the message is sent, so a handler that asks for the key state finds this
        // key already updated.
        TQSetKeyState(vk, down);
        // Win32 reports keys pressed with Alt, and F10 (VK_F1 + 9), as system keys.
        bool system = (event.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_F1 + 9;
        unsigned message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        out.push_back({message, static_cast<WPARAM>(vk), KeyLParam(event.key, down)});
        break;
    }
    case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p; ++p) {
            // Text goes out byte by byte. The cast to unsigned char keeps bytes from 0x80 up at
            // 128 to 255 instead of sign-extending them.
            out.push_back({WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*p)), 1});
        }
        break;
    case SDL_MOUSEMOTION:
        // The cursor message precedes the move, as in Win32; its low word is the hit area and its
        // high word the mouse message that caused it.
        out.push_back({WM_SETCURSOR, 0, TQMakeLParam(HTCLIENT, WM_MOUSEMOVE)});
        out.push_back({WM_MOUSEMOVE, 0, TQMakeLParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        unsigned message = ButtonMessage(event.button.button, down);
        if (message == WM_NULL) break;
        if (down) out.push_back({WM_SETCURSOR, 0, TQMakeLParam(HTCLIENT, static_cast<int>(message))});
        out.push_back({message, 0, TQMakeLParam(event.button.x, event.button.y)});
        break;
    }
    case SDL_MOUSEWHEEL:
        // Win32 counts 120 per wheel notch in the high word, so two notches up give 240 and one
        // down gives -120.
        out.push_back({WM_MOUSEWHEEL, static_cast<WPARAM>(TQMakeLParam(0, event.wheel.y * 120)), 0});
        break;
    default:
        break;
    }
}

void CTQWindow::TranslateWindowEvent(const SDL_Event& event, std::vector<Message>& out) const
{
    const SDL_WindowEvent& window = event.window;
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.push_back({WM_MOVE, 0, TQMakeLParam(window.data1, window.data2)});
        break;
    // SDL sends this event for resizes by the user and by the program alike.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({WM_SIZE, SIZE_RESTORED, TQMakeLParam(window.data1, window.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED: {
        int width = 0, height = 0;
        // The maximize event carries no size, so the window is asked for it.
        SDL_GetWindowSize(m_pWindow, &width, &height);
        out.push_back({WM_SIZE, SIZE_MAXIMIZED, TQMakeLParam(width, height)});
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({WM_ACTIVATE, WA_ACTIVE, 0});
        out.push_back({WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({WM_ACTIVATE, WA_INACTIVE, 0});
        out.push_back({WM_KILLFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({WM_PAINT, 0, 0});
        break;
    case SDL_WINDOWEVENT_ENTER:
        out.push_back({WM_SETCURSOR, 0, TQMakeLParam(HTCLIENT, WM_MOUSEMOVE)});
        break;
    default:
        break;
    }
}

} // namespace Tolvark::GUI

#pragma once
// The player's one top-level window: the surface the graphics device draws into and the
// source of the messages that end the demo. SDL events are turned into the system's window
// messages (WM_CLOSE, WM_KEYDOWN with virtual-key codes, ...) and go through hooks and a
// handler table, so the code above never sees SDL. The SDL window is made for an OpenGL 3.3
// core context; the device takes it from GetSDLWindow().
#include "platform/window/TQWindowMessages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Tolvark::GUI {

class CTQWindow {
public:
    using Handler = std::function<LRESULT(CTQWindow& window, WPARAM first, LPARAM second)>;
    // Hooks see every message of the window before its handler; their results are ignored.
    using Hook = void (*)(void* user, SDL_Window* window, unsigned message, WPARAM first, LPARAM second);

    static constexpr const char* kTitle = "Pallomir.W32 - Fennic";
    // The name of the window icon among the built-in resources (type "ICON", PNG bytes).
    static constexpr const char* kIconResource = "115";

    // Starts the video system the first time ("Could not register window class" if none
    // starts); the instance handle is kept for the code that asks for it.
    explicit CTQWindow(void* instance = nullptr);
    virtual ~CTQWindow();
    CTQWindow(const CTQWindow&) = delete;
    CTQWindow& operator=(const CTQWindow&) = delete;

    // Adds the handler only when the message has none yet.
    virtual void AddHandler(unsigned message, Handler handler);
    virtual void RemoveHandler(unsigned message);
    // False when the hook is already present.
    virtual bool AddHook(Hook hook, void* user);
    // Whether a hook was removed.
    virtual bool RemoveHook(Hook hook);

    // Makes the (hidden) window with a client area of width x height. A WS_POPUP style
    // gives a window without border or caption.
    void Create(std::uint32_t style, int clientWidth, int clientHeight);
    // Handles one message (polling, or waiting when not polling); true once the window has
    // been destroyed. Throws "Window not yet created" before Create.
    bool Pump();
    void Show();
    // Sets the window icon; a failure is shown in a message box, not thrown.
    void LoadWindowIcon(bool big);
    // Centres the window on a display (the adapter ordinal of the display settings).
    void PlaceOnDisplay(int display);
    // Switches the window's display to the mode nearest to width x height at the refresh
    // rate (0: any) and makes the window cover it; false when the display refuses.
    bool SetFullscreen(int width, int height, int refreshRate);
    // Sends WM_DESTROY and hides the window for good. The SDL window itself lives until
    // this object goes, because the graphics device may still hold it.
    void Destroy();

    // Runs a message through the hooks and its handler, as the window procedure does.
    LRESULT SendMessage(unsigned message, WPARAM first, LPARAM second);
    // Queues a message for a later Pump (as from another part of the program).
    void PostMessage(unsigned message, WPARAM first, LPARAM second);

    SDL_Window* GetSDLWindow() const { return m_pWindow; }
    void* GetInstance() const { return m_pInstance; }
    bool IsCreated() const { return m_bCreated; }
    bool IsClosed() const { return m_bClosed; }
    void SetClosed(bool closed) { m_bClosed = closed; }
    int GetExitValue() const { return m_iExitValue; }
    bool IsPolling() const { return m_bPolling; }
    void SetPolling(bool polling) { m_bPolling = polling; }
    bool IsWaiting() const { return m_bWaiting; }
    void SetWaiting(bool waiting) { m_bWaiting = waiting; }
    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    std::uint32_t GetStyle() const { return m_uStyle; }

    // Shows or hides the mouse pointer over the program's windows.
    static void ShowCursor(bool show);
    // The SDL window of the most recently created CTQWindow still alive, or null.
    static SDL_Window* MainSDLWindow();
    // How often the process started the video system for a window (once at most).
    static int ClassRegistrations();

private:
    struct Message {
        unsigned message;
        WPARAM first;
        LPARAM second;
    };

    void InstallStandardHandlers();
    void Translate(const SDL_Event& event, std::vector<Message>& out) const;
    void TranslateWindowEvent(const SDL_Event& event, std::vector<Message>& out) const;
    bool IsOurs(const SDL_Event& event) const;
    LRESULT DefaultProcedure(unsigned message, WPARAM first, LPARAM second);

    void* m_pInstance;
    SDL_Window* m_pWindow = nullptr;
    int m_iExitValue = 0;
    std::uint32_t m_uStyle = 0;
    std::map<unsigned, Handler> m_CHandlers;
    std::map<Hook, void*> m_CHooks;
    std::vector<Message> m_CPosted;
    void* m_pIcon = nullptr; // SDL_Surface
    bool m_bCreated = false;
    bool m_bClosed = false;
    bool m_bPolling = true;
    bool m_bWaiting = false;
    bool m_bTearingDown = false;
    int m_iX = 0;
    int m_iY = 0;
};

} // namespace Tolvark::GUI

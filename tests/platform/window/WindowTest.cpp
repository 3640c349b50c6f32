/*
 * Drives windows on SDL's offscreen driver and checks how SDL events, sent messages and posted
 * messages reach handlers and hooks in Win32 form. Events wait in SDL's process-wide queue until
 * Pump takes them out, so the fixture starts the video and empties the queue first. Hooks gather
 * what passes through a window, and the tests then search that record. Icons, message box text and
 * fullscreen are covered as well.
 */
#include "platform/window/CTQSDLMessageBoxPresenter.h"
#include "platform/window/CTQWindow.h"
#include "platform/window/TQVideo.h"
#include "platform/window/TQVirtualKeys.h"
#include "platform/window/TQWindowIcon.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/TQResources.h"
#include "support/RecordingPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Tolvark::GUI;

namespace {

// These tests run without a screen, whatever the machine has.
const bool g_offscreen = [] {
    // Runs during static initialisation, before main and so before SDL starts. The last argument
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}();

struct Seen {
    unsigned message;
    WPARAM first;
    LPARAM second;
};

// The user pointer must be a vector of Seen that outlives the hook's registration.
void RecordHook(void* user, SDL_Window*, unsigned message, WPARAM first, LPARAM second)
{
    static_cast<std::vector<Seen>*>(user)->push_back({message, first, second});
}

// Does nothing; it only supplies a second function address, since hooks are told apart by
// function.
void OtherHook(void*, SDL_Window*, unsigned, WPARAM, LPARAM) {}

bool Contains(const std::vector<Seen>& seen, unsigned message)
{
    for (const Seen& s : seen) {
        if (s.message == message) return true;
    }
    return false;
}

void PushKey(CTQWindow& window, Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    // Ties the event to this window, since the queue is shared by all windows of the process.
    event.key.windowID = SDL_GetWindowID(window.GetSDLWindow());
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Pumps until nothing is queued any more (the window may be closed on the way).
void Drain(CTQWindow& window)
{
    SDL_PumpEvents();
    // With no buffer given, SDL only counts the waiting events and leaves them for Pump to take.
    while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // Pump returns true once the window is closed, and nothing more needs delivering then.
        if (window.Pump()) return;
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TQInitVideo());
        // Events left over from an earlier test would otherwise reach this test's window.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

} // namespace

TEST_F(WindowTest, PumpBeforeCreateThrows)
{
    CTQWindow window;
    try {
        window.Pump();
        // Without this, a Pump that returned normally would pass unnoticed.
        FAIL() << "no exception";
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "Window not yet created");
    }
}

TEST_F(WindowTest, CreatesTheTitledWindowAndStartsTheVideoOnce)
{
    CTQWindow first;
    CTQWindow second;
    // Two windows exist, neither created yet, and the count is one: registration happens once and
    // does not wait for Create.
    EXPECT_EQ(CTQWindow::ClassRegistrations(), 1);
    first.Create(WS_CAPTION | WS_SYSMENU, 320, 200);
    ASSERT_NE(first.GetSDLWindow(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(first.GetSDLWindow()), "Pallomir.W32 - Fennic");
    EXPECT_TRUE(SDL_GetWindowFlags(first.GetSDLWindow()) & SDL_WINDOW_OPENGL);
    int width = 0, height = 0;
    SDL_GetWindowSize(first.GetSDLWindow(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(first.IsPolling());
    EXPECT_FALSE(first.IsWaiting());
    EXPECT_FALSE(first.IsClosed());
    EXPECT_FALSE(TQHasDisplay());
    EXPECT_STREQ(TQVideoDriverName(), "offscreen");
}

TEST_F(WindowTest, FirstHandlerOfAMessageStaysAndHooksSeeEverything)
{
    CTQWindow window;
    window.Create(WS_POPUP, 64, 64);
    std::vector<Seen> seen;
    EXPECT_TRUE(window.AddHook(&RecordHook, &seen));
    // The same function counts as a duplicate even with a different user pointer.
    EXPECT_FALSE(window.AddHook(&RecordHook, nullptr));
    EXPECT_TRUE(window.AddHook(&OtherHook, nullptr));
    EXPECT_TRUE(window.RemoveHook(&OtherHook));
    EXPECT_FALSE(window.RemoveHook(&OtherHook));

    window.AddHandler(WM_SIZE, [](CTQWindow&, WPARAM, LPARAM) -> LRESULT { return 1; });
    // Ignored, not stacked: the message still returns 1, and after one removal no handler is left,
    // so it returns 0.
    window.AddHandler(WM_SIZE, [](CTQWindow&, WPARAM, LPARAM) -> LRESULT { return 2; });
    EXPECT_EQ(window.SendMessage(WM_SIZE, 0, 0), 1);
    window.RemoveHandler(WM_SIZE);
    EXPECT_EQ(window.SendMessage(WM_SIZE, 0, 0), 0);
    // The hook saw both messages, including the one without a handler.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_SIZE);

    // The position arrives as two signed 16-bit halves.
    window.SendMessage(WM_MOVE, 0, TQMakeLParam(-5, 700));
    // The low half must be sign-extended; read as unsigned, -5 would come out as 65531.
    EXPECT_EQ(window.GetX(), -5);
    EXPECT_EQ(window.GetY(), 700);
}

TEST_F(WindowTest, EscapeArrivesAsKeyDownWithItsVirtualKey)
{
    CTQWindow window;
    window.Create(WS_CAPTION, 64, 64);
    std::vector<Seen> seen;
    window.AddHook(&RecordHook, &seen);
    PushKey(window, SDL_KEYDOWN, SDLK_ESCAPE);
    Drain(window);
    bool found = false;
    // Searches the whole record, because other messages may arrive around the key.
    for (const Seen& s : seen)
        found |= s.message == WM_KEYDOWN && s.first == static_cast<WPARAM>(VK_ESCAPE);
    EXPECT_TRUE(found);
    // Pumping the event also updates the key table, whose high bit means held down. The release
    // below clears it again for later tests.
    EXPECT_TRUE(TQGetAsyncKeyState(VK_ESCAPE) & 0x8000);
    PushKey(window, SDL_KEYUP, SDLK_ESCAPE);
    Drain(window);
    EXPECT_TRUE(Contains(seen, WM_KEYUP));
    EXPECT_FALSE(TQGetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

TEST_F(WindowTest, QuitClosesTheWindowThroughCloseAndDestroy)
{
    CTQWindow window;
    window.Create(WS_CAPTION, 64, 64);
    std::vector<Seen> seen;
    window.AddHook(&RecordHook, &seen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool closed = false;
    // Closing may take several passes; the bound keeps a failure from looping for ever.
    for (int i = 0; i < 100 && !closed; ++i)
        closed = window.Pump();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Contains(seen, WM_CLOSE));
    EXPECT_TRUE(Contains(seen, WM_DESTROY));
    // Pumping a closed window keeps returning true rather than throwing.
    EXPECT_TRUE(window.Pump());
    EXPECT_EQ(window.GetExitValue(), 0);
}

TEST_F(WindowTest, PostedMessagesArriveThroughThePump)
{
    CTQWindow window;
    window.Create(WS_CAPTION, 64, 64);
    // No handler is added here, so the window's default treatment of the message has to close it
    // within one Pump.
    window.PostMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.Pump());
}

TEST_F(WindowTest, IconIsDrawnWithoutAResourceAndABadOneIsShownNotThrown)
{
    std::string error;
    // A missing resource is no error: an icon is drawn instead, and the caller frees the surface.
    SDL_Surface* drawn = TQLoadWindowIcon("no such icon", error);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->w, 32);
    SDL_FreeSurface(drawn);

    static const unsigned char kGarbage[] = {1, 2, 3, 4};
    Tolvark::IO::TQRegisterResource({"broken icon", "ICON", kGarbage, sizeof kGarbage});
    // A resource that exists but cannot be read gives no drawn substitute, only null and an error
    // text.
    EXPECT_EQ(TQLoadWindowIcon("broken icon", error), nullptr);
    EXPECT_FALSE(error.empty());

    pallomir::test::RecordingPresenter boxes;
    CTQWindow window;
    window.Create(WS_CAPTION, 64, 64);
    window.LoadWindowIcon(true);
    window.LoadWindowIcon(false);
    // Loading the window's own icon, with either flag, must not bring up a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(MessageBoxPresenterTest, HeadlessMachinesKeepTheHeadlessPresenter)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Without a display nothing is installed, and the call says so by returning false.
    EXPECT_FALSE(TQInstallMessageBoxPresenter());
    TQMessageBoxRequest request;
    request.caption = "Error at init";
    request.headline = "Head";
    request.body = "Body";
    EXPECT_EQ(CTQSDLMessageBoxPresenter::MessageText(request), "Head\n\nBody");
    // A plain request leaves out the headline and the blank line after it. The caption appears in
    // neither text.
    request.plain = true;
    EXPECT_EQ(CTQSDLMessageBoxPresenter::MessageText(request), "Body");
}

TEST_F(WindowTest, FullscreenTakesTheNearestModeOfTheDisplay)
{
    CTQWindow window;
    window.Create(WS_POPUP, 640, 480);
    window.PlaceOnDisplay(0);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    // Asking for the desktop's own size guarantees that a matching mode exists.
    EXPECT_TRUE(window.SetFullscreen(desktop.w, desktop.h, 0));
    EXPECT_TRUE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_BORDERLESS);
}

/*
 * Checks windows and message boxes on a real X display, with keys pressed from outside through
 * xdotool. A window takes input only while it is pumped, and the key commands block, so the two
 * run on separate threads. In the window tests the main thread pumps while a helper types; in the
 * message box test the box blocks a helper while the main thread types. Atomic flags carry the
 * outcome across, and each helper is joined before its test ends.
 */
#include "platform/window/CTQSDLMessageBoxPresenter.h"
#include "platform/window/CTQWindow.h"
#include "platform/window/TQVideo.h"
#include "platform/window/TQVirtualKeys.h"

#include "X11Session.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tolvark::GUI;
using namespace pallomir::test;

namespace {

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body.
        if (!X11Session::HasDisplay()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(TQHasDisplay()) << TQVideoDriverName();
    }

    // Pumps the window until `done` holds or the window closed; false if neither happened.
    template <class Done> bool PumpUntil(CTQWindow& window, Done done)
    {
        // Gives up after 1000 sleeps of 10 ms, so about ten seconds at the least.
        for (int i = 0; i < 20000; ++i) {
            // Also true when the window closed, so callers must still check the condition they
            // waited for.
            if (window.Pump() || done()) return true;
            if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Built before SetUp and destroyed after the test body, so a window manager runs for as long
    // as the test's window exists.
    X11Session session;
};

struct KeyLog {
    std::vector<WPARAM> keys;
};

void KeyHook(void* user, SDL_Window*, unsigned message, WPARAM first, LPARAM)
{
    if (message == WM_KEYDOWN) static_cast<KeyLog*>(user)->keys.push_back(first);
}

} // namespace

TEST_F(X11WindowTest, WindowAppearsWithItsTitleAndTakesEscape)
{
    CTQWindow window;
    window.Create(WS_CAPTION | WS_SYSMENU, 400, 300);
    window.LoadWindowIcon(true);
    window.Show();
    KeyLog log;
    window.AddHook(&KeyHook, &log);

    std::string id;
    ASSERT_TRUE(PumpUntil(window, [&] { return !(id = FindWindow("Pallomir.W32 - Fennic")).empty(); }));
    ASSERT_FALSE(id.empty());

    // Set by the pumping thread and read by the typist, hence atomic.
    std::atomic<bool> seenKey{false};
    std::thread typist(
        [&] { RepeatUntil([&] { PressKeys(id, "Escape"); }, [&] { return seenKey.load(); }); });
    const bool seen = PumpUntil(window, [&] { return !log.keys.empty(); });
    // Set whatever the outcome, or the join could wait through the typist's remaining attempts of
    // two seconds each. The assertion comes after the join because destroying a thread that is
    // still joinable ends the process.
    seenKey = true;
    typist.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(log.keys.front(), static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_FALSE(window.IsClosed());
}

TEST_F(X11WindowTest, ClosingTheWindowArrivesAsClose)
{
    CTQWindow window;
    window.Create(WS_CAPTION | WS_SYSMENU, 320, 240);
    window.Show();
    std::atomic<bool> closeSeen{false};
    // The first handler of a message stays, so the existing one must go before this one can take
    // effect.
    window.RemoveHandler(WM_CLOSE);
    window.AddHandler(WM_CLOSE, [&](CTQWindow& w, WPARAM, LPARAM) -> LRESULT {
        closeSeen = true;
        w.Destroy();
        return 0;
    });
    std::string id;
    ASSERT_TRUE(PumpUntil(window, [&] { return !(id = FindWindow("Pallomir.W32 - Fennic")).empty(); }));
    // The window manager's close key asks the window to close, as the title bar's button does.
    std::atomic<bool> closed{false};
    std::thread closer([&] { RepeatUntil([&] { PressKeys(id, "alt+F4"); }, [&] { return closed.load(); }); });
    // Written out instead of using PumpUntil so that the flag follows each Pump and stops the
    // closer promptly.
    for (int i = 0; i < 20000 && !closed; ++i) {
        closed = window.Pump();
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    closed = true; // ends the closer's attempts whatever happened
    closer.join();
    // The flag was forced to true to end the thread, so the window's real state is read back
    // before checking.
    closed = window.IsClosed();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(closeSeen);
}

TEST_F(X11WindowTest, MessageBoxAppearsWithItsCaptionAndCloses)
{
    ASSERT_TRUE(TQInstallMessageBoxPresenter());
    std::atomic<bool> returned{false};
    // Show returns only when the box is dismissed, so it needs a thread of its own.
    std::thread box([&] {
        CTQMessageBox().Show("Error at init", "Display card's capabilities are not enough for this demo",
                             "Could not find any suitable display setting for any adapter available.", 0);
        returned = true;
    });
    const std::string id = WaitForWindow("Error at init");
    EXPECT_FALSE(id.empty());
    // A person presses Enter, or uses the keyboard after clicking into the box, or closes it
    // through the window manager: any of them closes the box.
    int attempt = 0;
    // At most 15 attempts, which gives each of the three ways up to five turns.
    const bool closed = RepeatUntil(
        [&] {
            const std::string shown = FindWindow("Error at init");
            // With no box in sight nothing is sent, and the turn is not used up.
            if (shown.empty()) return;
            switch (attempt++ % 3) {
            case 0:
                SendKeys(shown, "Return");
                break;
            case 1:
                PressKeys(shown, "Return");
                break;
            default:
                PressKeys(shown, "alt+F4");
                break;
            }
        },
        [&] { return returned.load(); });
    EXPECT_TRUE(closed);
    if (!closed) {
        // Never leave the test hanging on a box nobody can reach.
        const std::string shown = FindWindow("Error at init");
        if (!shown.empty()) RunCommand("xdotool windowkill " + shown);
    }
    box.join();
    EXPECT_TRUE(FindWindow("Error at init").empty());
    // The presenter is shared by the whole process, so it is taken out again.
    CTQMessageBox::SetPresenter(nullptr);
}

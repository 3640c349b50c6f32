// The real player in a window on an X display with a window manager, driven as a person
// drives it: keys, the window manager's close, the settings dialog's buttons, message boxes.
#include "platform/window/CTQWindow.h"
#include "platform/window/X11Session.h"
#include "shell/PlayerProcess.h"
#include "shell/X11CloseWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace pallomir::test;

namespace {

constexpr const char* kMainWindow = Tolvark::GUI::CTQWindow::kTitle;
constexpr const char* kDialog = "Demo settings";
// Generous: the machine running the tests may be busy with other work.
constexpr int kExitSeconds = 60;

// One token of a script: "size;type;text;" and a NUL; the size counts the text and the
// digits of the type and of the size itself.
std::string Token(const std::string& text, int type)
{
    const std::string kind = std::to_string(type);
    const std::size_t partial = text.size() + kind.size();
    std::size_t size = partial + std::to_string(partial).size();
    if (std::to_string(size).size() > std::to_string(partial).size()) ++size;
    return std::to_string(size) + ";" + kind + ";" + text + ";" + std::string(1, '\0');
}

// A demo that plays for ten minutes: far longer than any test waits.
std::string LongDemo()
{
    return Token("600000", 3) + Token("setdemolength", 1) + Token("play", 1);
}

// A token of a type no command has: executing the script leaves this line in Error.log.
const std::string kScriptMark = Token("mark", 9);
constexpr const char* kScriptMarkLogged = "Unknown message type '9' msg: mark";

std::vector<std::string> WindowedWith(const std::string& script, bool showDialog = false)
{
    std::vector<std::string> args = {"-w", "-dim", "320", "200", "-i", "FILE", script};
    if (!showDialog) args.insert(args.begin(), "-s");
    return args;
}

// The middle of a dialog control given in dialog units (x, y, width, height), in the
// dialog's pixels: a unit is 1.5 pixels across and 1.625 pixels down.
struct Point {
    int x, y;
};
constexpr Point DialogControl(double x, double y, double width, double height)
{
    return {static_cast<int>((x + width / 2) * 1.5), static_cast<int>((y + height / 2) * 1.625)};
}
constexpr Point kStartButton = DialogControl(223, 302, 50, 14);
constexpr Point kCancelButton = DialogControl(161, 302, 50, 14);

class PlayerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!X11Session::HasDisplay()) GTEST_SKIP() << "no X display";
    }

    // The player ends by itself with exit code 0, and its windows go with it (the display
    // may take a moment to show that, and the next player must not find this one's window).
    static void ExpectEndsCleanly(PlayerChild& player)
    {
        ASSERT_TRUE(player.WaitForExit(kExitSeconds)) << "the player did not end";
        EXPECT_EQ(player.ExitCode(), 0) << player.Err();
        EXPECT_TRUE(Eventually([] { return FindWindow(kMainWindow).empty(); }, 300));
    }

    // Presses Escape in the player's window until the player has ended.
    static void EndWithEscape(PlayerChild& player, const std::string& window)
    {
        EXPECT_TRUE(RepeatUntil([&] { PressKeys(window, "Escape"); }, [&] { return !player.Running(); }));
        ExpectEndsCleanly(player);
    }

    // Waits for the player's window while the player still runs.
    static std::string MainWindowOf(PlayerChild& player)
    {
        const std::string id = WaitForWindow(kMainWindow);
        EXPECT_FALSE(id.empty()) << player.Err() << RunCommand("xwininfo -root -tree");
        EXPECT_TRUE(player.Running()) << player.Err();
        return id;
    }

    X11Session session;
};

} // namespace

TEST_F(PlayerX11Test, EscapeEndsTheDemo)
{
    WriteFile("script.txt", LongDemo());
    PlayerChild player(WindowedWith("script.txt"));
    const std::string window = MainWindowOf(player);
    ASSERT_FALSE(window.empty());
    EndWithEscape(player, window);
}

TEST_F(PlayerX11Test, TheDemoEndsByItselfAtTheEndOfItsTimeLine)
{
    WriteFile("script.txt", Token("500", 3) + Token("setdemolength", 1) + Token("play", 1));
    PlayerChild player(WindowedWith("script.txt"));
    ExpectEndsCleanly(player);
    // Nothing failed on the way: the error log holds only its start and end lines.
    const std::string errors = ReadFile("Error.log");
    for (std::size_t at = 0; at < errors.size();) {
        const std::size_t end = std::min(errors.find('\n', at), errors.size());
        const std::string line = errors.substr(at, end - at);
        EXPECT_TRUE(line.empty() || line == "\r" || line.rfind("*** ", 0) == 0) << line;
        at = end + 1;
    }
}

TEST_F(PlayerX11Test, ClosingTheWindowEndsTheDemo)
{
    struct Case {
        const char* how;
        std::function<void(const std::string&)> close;
    };
    const Case cases[] = {
        {"the window manager's close request", [](const std::string& w) { AskWindowManagerToClose(w); }},
        {"the window manager's close key", [](const std::string& w) { PressKeys(w, "alt+F4"); }},
    };
    WriteFile("script.txt", LongDemo());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PlayerChild player(WindowedWith("script.txt"));
        const std::string window = MainWindowOf(player);
        ASSERT_FALSE(window.empty());
        EXPECT_TRUE(RepeatUntil([&] { c.close(window); }, [&] { return !player.Running(); }));
        ExpectEndsCleanly(player);
    }
}

TEST_F(PlayerX11Test, MessageBoxShowsItsTextsAndTheRunGoesOnWhenDismissed)
{
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> args;
        const char* caption;
        const char* logged; // the box as the information log keeps it
        bool demoFollows;
    };
    const Case cases[] = {
        {"a message token", Token("Hello box", 2) + LongDemo(), WindowedWith("script.txt"), "Message",
         "Message box 'Message': Something went sideways. Tolvark apologises. - Hello box", true},
        {"a script that cannot be read", "", WindowedWith("missing.txt"), "Pallomir.W32",
         "Message box 'Pallomir.W32': An exception occurred. Terminating. - No such file or directory "
         "Filename: 'missing.txt'",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("script.txt", c.script);
        std::remove("Info.log");
        PlayerChild player(c.args);
        const std::string box = WaitForWindow(c.caption);
        ASSERT_FALSE(box.empty()) << player.Err() << RunCommand("xwininfo -root -tree");
        EXPECT_NE(ReadFile("Info.log").find(c.logged), std::string::npos) << ReadFile("Info.log");
        EXPECT_TRUE(player.Running()) << "the box must wait for the user";

        // A person presses Enter, or clicks into the box and presses it, or closes the box.
        int attempt = 0;
        const bool dismissed = RepeatUntil(
            [&] {
                const std::string shown = FindWindow(c.caption);
                if (shown.empty()) return;
                const char* keys[] = {"Return", "Return", "alt+F4"};
                if (attempt % 3 == 0)
                    SendKeys(shown, keys[0]);
                else
                    PressKeys(shown, keys[attempt % 3]);
                ++attempt;
            },
            [&] { return FindWindow(c.caption).empty(); });
        ASSERT_TRUE(dismissed);
        if (c.demoFollows) {
            const std::string window = MainWindowOf(player);
            ASSERT_FALSE(window.empty());
            EndWithEscape(player, window);
        } else {
            ExpectEndsCleanly(player);
        }
    }
}

TEST_F(PlayerX11Test, SettingsDialogStartPlaysAndCancelEndsWithoutPlaying)
{
    struct Case {
        const char* button;
        Point at;
        bool plays;
    };
    const Case cases[] = {{"Start", kStartButton, true}, {"Cancel", kCancelButton, false}};
    WriteFile("script.txt", kScriptMark + LongDemo());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::remove("Error.log");
        PlayerChild player(WindowedWith("script.txt", true));
        const std::string dialog = WaitForWindow(kDialog);
        ASSERT_FALSE(dialog.empty()) << player.Err() << RunCommand("xwininfo -root -tree");
        // Nothing of the script runs before the user has chosen.
        EXPECT_EQ(ReadFile("Error.log").find(kScriptMarkLogged), std::string::npos);

        EXPECT_TRUE(RepeatUntil([&] { ClickAt(dialog, c.at.x, c.at.y); },
                                [&] { return FindWindow(kDialog).empty() || !player.Running(); }));
        if (c.plays) {
            const std::string window = MainWindowOf(player);
            ASSERT_FALSE(window.empty());
            // The script runs once the window is there.
            EXPECT_TRUE(Eventually(
                [] { return ReadFile("Error.log").find(kScriptMarkLogged) != std::string::npos; }, 300));
            EndWithEscape(player, window);
        } else {
            ExpectEndsCleanly(player);
            EXPECT_EQ(ReadFile("Error.log").find(kScriptMarkLogged), std::string::npos);
        }
    }
}

/*
 * Runs the real settings dialog on an X display and works it with keys and mouse clicks from
 * outside. The dialog runs on the test's own thread while a second thread finds its window by
 * title and plays the user, and the two share state through atomics. Each test then checks the
 * dialog's result, 0 for start and 1 for cancel, and what it left in the settings.
 */
#include "shell/settings/FindBestSettings.h"
#include "shell/settings/SettingsDialog.h"

#include "platform/window/TQVideo.h"
#include "platform/window/X11Session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quarn;
using namespace pallomir::test;

namespace {

// Points of the dialog in its own pixels: the middle of each control.
constexpr int kCancelX = 279, kCancelY = 502;
constexpr int kStartX = 372, kStartY = 502;
constexpr int kFullscreenX = 35, kFullscreenY = 249;
constexpr int kLoopX = 194, kLoopY = 458;

// Saves what the dialog shows (read back before it is presented) as a PNG.
void SavePicture(SDL_Window* window, const std::string& path)
{
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    // Looked up at run time through SDL; the dialog's GL context must be current, as it is while a
    // frame is being drawn.
    auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    readPixels(0, 0, width, height, 0x1908 /* RGBA */, 0x1401 /* unsigned byte */, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first and a PNG starts with the top one, so row 0 of the picture
    // is row height - 1 of the pixels.
    for (int y = 0; y < height; ++y) {
        std::copy_n(&pixels[static_cast<std::size_t>(height - 1 - y) * row], row,
                    &flipped[static_cast<std::size_t>(y) * row]);
    }
    stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row));
}

class SettingsDialogX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and keeps the test body from running.
        if (!X11Session::HasDisplay()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(Tolvark::GUI::TQHasDisplay());
        enumeration.AppMinColorChannelBits = 8;
        enumeration.AppUsesDepthBuffer = true;
        enumeration.AppMinDepthBits = 15;
        enumeration.AppMinStencilBits = 8;
        ASSERT_EQ(enumeration.Enumerate(), S_OK);
        ASSERT_TRUE(FindBestSettings(enumeration, D3DMULTISAMPLE_NONE, 640, 480, settings));
        // The search ends in full screen; the tests start from a window instead.
        settings.IsWindowed = true;
        settings.AspectRatio = 16.0f / 10.0f;
    }

    // Runs the dialog while a person acts on its window from another thread; `user` gets
    // the window and a flag that is set once the dialog has ended.
    template <class User> int RunWith(User user, SettingsDialogOptions options = {})
    {
        std::atomic<bool> finished{false};
        // The caller's hook is copied before options.onFrame is replaced, and the new hook calls
        // the copy; calling options.onFrame there would make it call itself.
        auto frame = options.onFrame;
        options.onFrame = [&, frame](SDL_Window* window) {
            ++frames;
            // loopDemo is a plain bool that belongs to the dialog's thread, so the other thread
            // reads this atomic copy, renewed on each frame.
            shownLoop = loopDemo;
            if (frame) frame(window);
        };
        std::thread person([&] {
            const std::string id = WaitForWindow("Demo settings");
            EXPECT_FALSE(id.empty()) << RunCommand("xwininfo -root -tree");
            if (!id.empty()) user(id, finished);
            if (!Eventually([&] { return finished.load(); })) {
                // Nobody reached the dialog: end it rather than wait for ever.
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
        // Blocks until the dialog ends. Setting the flag afterwards stops the user's repeated
        // input, and the join must come before the return because the thread uses local variables
        // by reference.
        const int result = TQRunSettingsDialog(enumeration, settings, loopDemo, options);
        finished = true;
        person.join();
        return result;
    }

    // Sends keys until the dialog has ended.
    static void Press(const std::string& id, const std::atomic<bool>& finished, const char* keys)
    {
        // The input is repeated until the dialog has ended, so a test does not hang on a single
        // key press that came too early.
        RepeatUntil([&] { PressKeys(id, keys); }, [&] { return finished.load(); });
    }
    static void Click(const std::string& id, const std::atomic<bool>& finished, int x, int y)
    {
        RepeatUntil([&] { ClickAt(id, x, y); }, [&] { return finished.load(); });
    }

    std::atomic<int> frames{0};
    std::atomic<bool> shownLoop{false};
    X11Session session;
    DisplayEnumeration enumeration;
    DisplaySettings settings;
    bool loopDemo = false;
};

} // namespace

TEST_F(SettingsDialogX11Test, EnterStartsWithTheSettingsShown)
{
    SettingsDialogOptions options;
    options.onFrame = [&](SDL_Window* window) {
        // The count has already been raised when this runs, so the picture is saved once, on the
        // tenth frame. Return is pressed after the count passes 10, when the file has been
        // written.
        if (frames == 10) SavePicture(window, std::string(PALLOMIR_BINARY_DIR) + "/settings-dialog.png");
    };
    const int result = RunWith(
        [&](const std::string& id, const std::atomic<bool>& finished) {
            Eventually([&] { return frames > 10; });
            Press(id, finished, "Return");
        },
        options);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(settings.IsWindowed);
    EXPECT_EQ(settings.Windowed_Width, 640);
    EXPECT_FLOAT_EQ(settings.AspectRatio, 16.0f / 10.0f);
}

TEST_F(SettingsDialogX11Test, CancelButtonCancelsAndKeepsTheSettings)
{
    // Set by hand so that a cancel which reset the settings would be noticed.
    settings.Windowed_PresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const int result = RunWith([](const std::string& id, const std::atomic<bool>& finished) {
        Click(id, finished, kCancelX, kCancelY);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(settings.Windowed_PresentInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
}

TEST_F(SettingsDialogX11Test, FullscreenChosenThenStartClicked)
{
    const int result = RunWith([](const std::string& id, const std::atomic<bool>& finished) {
        // Clicked once, before Start is clicked repeatedly, so full screen is chosen by the time
        // the dialog ends.
        ClickAt(id, kFullscreenX, kFullscreenY);
        Click(id, finished, kStartX, kStartY);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(settings.IsWindowed);
    EXPECT_NE(settings.pFullscreen_DeviceCombo, nullptr);
}

TEST_F(SettingsDialogX11Test, LoopDemoIsSetWhenClickedAndEscapeCancels)
{
    const int result = RunWith([&](const std::string& id, const std::atomic<bool>& finished) {
        // Waits until a frame has seen the flag set before pressing Escape, which could otherwise
        // end the dialog first.
        RepeatUntil([&] { ClickAt(id, kLoopX, kLoopY); }, [&] { return shownLoop.load(); });
        Press(id, finished, "Escape");
    });
    EXPECT_EQ(result, 1);
    // Cancelling does not take the loop choice back: it is written when clicked, not when the
    // dialog ends.
    EXPECT_TRUE(loopDemo);
}

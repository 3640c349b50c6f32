#include "GfxTestSupport.h"

#include "platform/gfx/DisplayModes.h"
#include "platform/gfx/SdlWindowContext.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

// A device on a window: SDL's offscreen video driver gives a real window-system context
// without a display. Presenting shows the back buffer with its top row at the top.
TEST(GfxWindow, PresentShowsTheBackBufferUpright)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, 16, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_Quit();
        GTEST_SKIP() << SDL_GetError();
    }
    std::string error;
    auto context = SdlWindowContext::Create(window, &error);
    ASSERT_TRUE(context) << error;
    PresentParameters params;
    params.backBufferWidth = 16;
    params.backBufferHeight = 8;
    auto device = Device::Create(std::move(context), params, &error);
    ASSERT_TRUE(device) << error;
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const Rect top{0, 0, 16, 2};
    device->Clear(1, &top, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(device->Present(), S_OK_RESULT);
    // The window's framebuffer counts rows from the bottom.
    uint8_t rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(3, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
    glReadPixels(3, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
    // Rendering goes on after a present.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(PixelAt(ReadBack(*device), 16, 0, 0), 0xFF00FF00u);
    device.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace pallomir::gfx::test

namespace pallomir::gfx::test {

TEST(GfxDisplayModes, ModesAndSampleCounts)
{
    EXPECT_EQ(MultisampleCounts(0), std::vector<uint32_t>{0});
    EXPECT_EQ(MultisampleCounts(4), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(MultisampleCounts(6), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_TRUE(ListDisplayModes(0).empty()); // before SDL video starts
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    ASSERT_GE(DisplayCount(), 1);
    DisplayMode desktop;
    ASSERT_TRUE(DesktopDisplayMode(0, &desktop));
    EXPECT_GT(desktop.width, 0u);
    const auto modes = ListDisplayModes(0);
    for (size_t i = 1; i < modes.size(); ++i)
        EXPECT_FALSE(modes[i] == modes[i - 1]);
    EXPECT_TRUE(ListDisplayModes(DisplayCount()).empty());
    SDL_Quit();
}

} // namespace pallomir::gfx::test

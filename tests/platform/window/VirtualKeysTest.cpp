/*
 * Checks the translation of SDL key codes to Win32 virtual keys and the table of pressed keys.
 */
#include "platform/window/TQVirtualKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

using namespace Tolvark::GUI;

TEST(VirtualKeyTest, SDLKeysMapToVirtualKeys)
{
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_ESCAPE, 0x1B}, {SDLK_a, 'A'},       {SDLK_z, 'Z'},      {SDLK_0, '0'},     {SDLK_F1, 0x70},
        {SDLK_F12, 0x7B},    {SDLK_RETURN, 0x0D}, {SDLK_SPACE, 0x20}, {SDLK_LEFT, 0x25}, {SDLK_KP_0, 0x60},
        {SDLK_KP_9, 0x69},   {SDLK_LSHIFT, 0xA0}, {SDLK_UNKNOWN, 0},
    };
    for (const auto& [sdl, vk] : cases)
        EXPECT_EQ(TQVirtualKeyFromSDL(sdl), vk) << sdl;
    // Only the right key is set, yet the general shift key must read as down. Releasing it keeps
    // the shared state clear.
    TQSetKeyState(VK_RSHIFT, true);
    EXPECT_TRUE(TQGetAsyncKeyState(VK_SHIFT) & 0x8000);
    TQSetKeyState(VK_RSHIFT, false);
    EXPECT_FALSE(TQGetAsyncKeyState(VK_SHIFT) & 0x8000);
}

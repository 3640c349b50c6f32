/*
 * Translates SDL key codes into virtual-key numbers and remembers which of those keys are down.
 * Translation is a pure lookup that leaves the key state alone: a caller passes its result to
 * TQSetKeyState, which fills a table shared by the process, and TQGetAsyncKeyState reads that
 * table. The number 0 means "no key" throughout, so an unmapped key can be passed along and is
 * simply ignored.
 */
#include "platform/window/TQVirtualKeys.h"

#include <SDL.h>

#include <array>
#include <atomic>

namespace Tolvark::GUI {

namespace {

// Indexed by virtual-key number. Each entry is atomic, so one thread may store key changes while
// another polls; entry 0 stays unused.
std::array<std::atomic<bool>, 256> g_keyDown{};

int FromTable(SDL_Keycode key)
{
    struct Entry {
        SDL_Keycode sdl;
        int vk;
    };
    static constexpr Entry kTable[] = {
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_TAB, VK_TAB},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_PAUSE, VK_PAUSE},
        {SDLK_CAPSLOCK, VK_CAPITAL},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_END, VK_END},
        {SDLK_HOME, VK_HOME},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_PRINTSCREEN, VK_SNAPSHOT},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_LGUI, VK_LWIN},
        {SDLK_RGUI, VK_RWIN},
        {SDLK_APPLICATION, VK_APPS},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT},
        {SDLK_KP_PERIOD, VK_DECIMAL},
        {SDLK_KP_DIVIDE, VK_DIVIDE},
        {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
        {SDLK_SCROLLLOCK, VK_SCROLL},
        {SDLK_LSHIFT, VK_LSHIFT},
        {SDLK_RSHIFT, VK_RSHIFT},
        {SDLK_LCTRL, VK_LCONTROL},
        {SDLK_RCTRL, VK_RCONTROL},
        {SDLK_LALT, VK_LMENU},
        {SDLK_RALT, VK_RMENU},
        {SDLK_SEMICOLON, VK_OEM_1},
        {SDLK_EQUALS, VK_OEM_PLUS},
        {SDLK_COMMA, VK_OEM_COMMA},
        {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_PERIOD, VK_OEM_PERIOD},
        {SDLK_SLASH, VK_OEM_2},
        {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_LEFTBRACKET, VK_OEM_4},
        {SDLK_BACKSLASH, VK_OEM_5},
        {SDLK_RIGHTBRACKET, VK_OEM_6},
        {SDLK_QUOTE, VK_OEM_7},
    };
    // A linear search ending at the first match. Several SDL keys may share a number, as both
    // Enter keys do.
    for (const Entry& entry : kTable) {
        if (entry.sdl == key) return entry.vk;
    }
    return 0;
}

// The generic key of a left or right modifier: the state of VK_SHIFT follows either shift.
int GenericModifier(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

} // namespace

// Contiguous runs are computed by offset, the rest looked up. For example SDLK_KP_3 lies 2 past
// SDLK_KP_1 and gives VK_NUMPAD0 + 1 + 2.
int TQVirtualKeyFromSDL(std::int32_t sdlKey)
{
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return VK_F1 + (sdlKey - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, so they need a range of their own.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F24) return VK_F1 + 12 + (sdlKey - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so 0 cannot join this run and comes from the table.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (sdlKey - SDLK_KP_1);
    return FromTable(sdlKey);
}

short TQGetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    // Only the top bit is reported, which makes the short negative while the key is down.
    return g_keyDown[static_cast<std::size_t>(virtualKey)].load() ? static_cast<short>(0x8000) : 0;
}

void TQSetKeyState(int virtualKey, bool down)
{
    if (virtualKey <= 0 || virtualKey > 255) return;
    g_keyDown[static_cast<std::size_t>(virtualKey)].store(down);
    // A sided modifier is stored twice, so a query for VK_SHIFT also sees a press of VK_LSHIFT.
    if (int generic = GenericModifier(virtualKey)) {
        g_keyDown[static_cast<std::size_t>(generic)].store(down);
    }
}

} // namespace Tolvark::GUI

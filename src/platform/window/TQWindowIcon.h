#pragma once
// The window icon: the built-in resource of that name (PNG bytes, type "ICON") when the
// program carries one, else a small picture drawn here, so a window never goes without.
#include <string>

struct SDL_Surface;

namespace Tolvark::GUI {

// A new surface the caller frees, or null with the reason in error.
SDL_Surface* TQLoadWindowIcon(const char* resourceName, std::string& error);

} // namespace Tolvark::GUI

#pragma once
#include <string>

namespace quarn {

// The file of the desktop's ordinary sans-serif font, or "" when none is found.
std::string TQFindDialogFont();

} // namespace quarn

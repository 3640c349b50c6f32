#pragma once
// Opens a link's target (a web address or a file) with the desktop's opener, without
// waiting for it.
namespace quarn {

// False when the opener could not be started.
bool TQOpenLink(const char* target);

} // namespace quarn

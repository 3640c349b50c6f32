#pragma once
// Recordings are split into numbered parts: the name the user gives loses its extension and
// each part is written as "<base>.<two-digit part>.avi".
#include <string>

namespace quarn {

// Where recordings go when the user names no file: the current directory.
inline constexpr const char* kDefaultCapturePath = "pallomir-capture.avi";

// The path without its extension: the text from the last dot, when that dot stands after
// the last slash or backslash, is removed.
std::string CaptureBaseName(const std::string& path);

// The file of one part: "%s.%02d.avi" with the base and the part number.
std::string CapturePartPath(const std::string& base, int part);

} // namespace quarn

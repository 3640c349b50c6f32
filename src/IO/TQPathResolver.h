#pragma once
#include <string>

namespace Tolvark::IO {

// Finds the file on disk that a data-file name means. Scripts made on Windows name files
// with backslashes and in any letter case: the name as given wins when it exists, then the
// name with "/" for "\", then each component matched without regard to letter case.
// Returns the name with "/" separators when nothing matches.
std::string TQResolvePath(const std::string& name);

} // namespace Tolvark::IO

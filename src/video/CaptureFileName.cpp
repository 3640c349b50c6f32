/*
 * Builds the file names of a recording's parts by working on the text alone.
 */
#include "video/CaptureFileName.h"

#include <cstdio>

namespace quarn {

std::string CaptureBaseName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::string CapturePartPath(const std::string& base, int part)
{
    char number[16];
    // Two digits are a minimum: part 7 gives "07", part 100 gives "100".
    std::snprintf(number, sizeof number, "%02d", part);
    return base + "." + number + ".avi";
}

} // namespace quarn

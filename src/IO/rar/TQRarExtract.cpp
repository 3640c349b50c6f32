#include "IO/TQRarExtract.h"

namespace Tolvark::IO {

// Placeholder until the archive decoder lands: every member reads as missing.
bool TQRarExtract(const char*, const void*, std::uint32_t, std::vector<char>& out)
{
    out.clear();
    return false;
}

} // namespace Tolvark::IO

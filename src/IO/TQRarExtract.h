#pragma once
#include <cstdint>
#include <vector>

namespace Tolvark::IO {

// Finds a member of a RAR archive held in memory by name and decompresses it whole.
// Names match without regard to ASCII letter case and with "\", "/" and "_" taken as the
// same. Returns false, with out empty, when the member is missing or cannot be read; the
// archive is outside data, so nothing in it can make this read or write out of bounds.
bool TQRarExtract(const char* name, const void* archive, std::uint32_t size, std::vector<char>& out);

} // namespace Tolvark::IO

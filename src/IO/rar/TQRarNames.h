#pragma once
#include "IO/rar/CTQRarEntry.h"

#include <cstddef>
#include <string>

namespace Tolvark::IO::Rar {

// Longest stored name compared on its own; a request for just these first bytes of a longer
// name still finds it, as readers with a fixed name buffer did.
inline constexpr std::size_t kNameCut = 259;

// Splits a header's name field: with the Unicode flag, the OEM name ends at a zero byte and a
// packed UTF-16 form follows (returned as UTF-8); a field without the zero byte is UTF-8.
void TQRarSplitName(const char* field, std::size_t size, bool unicode, std::string& name,
                    std::string& unicodeName);

// "\", "/" and "_" are the same character and ASCII letters match in either case.
std::string TQRarNormalizeName(const std::string& name);

bool TQRarNameMatches(const std::string& normalizedRequest, const CTQRarEntry& entry);

} // namespace Tolvark::IO::Rar

#pragma once
#include "IO/rar/TQRarFormat.h"

#include <cstdint>
#include <string>

namespace Tolvark::IO::Rar {

// One file header of an archive, with where its packed data lies.
struct CTQRarEntry {
    std::string name;        // as stored (OEM code page), without the Unicode part
    std::string unicodeName; // UTF-8, when the header carries a Unicode name
    std::uint16_t flags = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0;
    std::uint8_t hostOs = 0;
    std::uint32_t crc = 0;
    std::uint32_t dosTime = 0;
    std::uint8_t version = 0;
    std::uint8_t method = 0;
    std::uint32_t attributes = 0;
    const std::uint8_t* data = nullptr; // packed data, cut where the archive ends
    std::uint32_t dataSize = 0;

    bool IsDirectory() const { return (flags & kFileDictionaryMask) == kFileDirectory; }
    bool IsEncrypted() const { return (flags & kFileEncrypted) != 0; }
    bool ContinuesSolid() const { return (flags & kFileSolid) != 0; }
    // The name to show and to create files under.
    const std::string& DisplayName() const { return unicodeName.empty() ? name : unicodeName; }
};

} // namespace Tolvark::IO::Rar

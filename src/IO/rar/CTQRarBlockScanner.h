#pragma once
#include "IO/rar/CTQRarEntry.h"

#include <cstdint>

namespace Tolvark::IO::Rar {

// Walks the blocks of an archive held in memory and yields its file headers. Every read is
// checked against the archive's size; a header that does not fit ends the walk.
class CTQRarBlockScanner {
public:
    // False when the data does not start with the marker and main header.
    bool Open(const void* archive, std::uint32_t size);
    bool IsSolid() const { return (m_mainFlags & kMainSolid) != 0; }
    // The next file header; false at the end of the archive or at a damaged header.
    bool Next(CTQRarEntry& entry);

private:
    std::uint32_t Read16(std::uint64_t at) const;
    std::uint32_t Read32(std::uint64_t at) const;
    bool ReadFileHeader(std::uint64_t at, std::uint32_t headerSize, CTQRarEntry& entry) const;

    const std::uint8_t* m_pData = nullptr;
    std::uint32_t m_size = 0;
    std::uint64_t m_offset = 0;
    std::uint16_t m_mainFlags = 0;
};

} // namespace Tolvark::IO::Rar

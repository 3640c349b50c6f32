/*
 * Steps through an archive in memory from one block header to the next by the sizes the headers
 * give. Open checks the marker and the main header and leaves the offset behind them; each call of
 * Next then resumes there and stops at the next file header, which ReadFileHeader turns into an
 * entry. An entry's data points into the archive's own memory, so that memory must outlive the
 * entries.
 */
#include "IO/rar/CTQRarBlockScanner.h"

#include "IO/rar/TQRarNames.h"

#include <algorithm>
#include <cstring>

namespace Tolvark::IO::Rar {

std::uint32_t CTQRarBlockScanner::Read16(std::uint64_t at) const
{
    return std::uint32_t(m_pData[at]) | (std::uint32_t(m_pData[at + 1]) << 8);
}

std::uint32_t CTQRarBlockScanner::Read32(std::uint64_t at) const
{
    return Read16(at) | (Read16(at + 2) << 16);
}

bool CTQRarBlockScanner::Open(const void* archive, std::uint32_t size)
{
    m_pData = static_cast<const std::uint8_t*>(archive);
    // A null archive counts as empty, so the size test fails before memcmp can touch the pointer.
    m_size = archive ? size : 0;
    m_offset = 0;
    m_mainFlags = 0;
    if (m_size < sizeof(kMarker) + kMainHeaderSize || std::memcmp(m_pData, kMarker, sizeof(kMarker)) != 0)
        return false;
    const std::uint64_t main = sizeof(kMarker);
    if (m_pData[main + 2] != kBlockMain) return false;
    m_mainFlags = static_cast<std::uint16_t>(Read16(main + 3));
    // A size below the minimum is raised to kMainHeaderSize below, so the walk starts past the
    // main header whatever this field says.
    const std::uint32_t headerSize = Read16(main + 5);
    // Archive comments and other extras enlarge the main header; they are skipped whole.
    m_offset = main + std::max(headerSize, kMainHeaderSize);
    return true;
}

bool CTQRarBlockScanner::ReadFileHeader(std::uint64_t at, std::uint32_t headerSize, CTQRarEntry& entry) const
{
    if (headerSize < kFileHeaderSize || at + kFileHeaderSize > m_size) return false;
    entry.flags = static_cast<std::uint16_t>(Read16(at + 3));
    entry.packedSize = Read32(at + 7);
    entry.unpackedSize = Read32(at + 11);
    entry.hostOs = m_pData[at + 15];
    entry.crc = Read32(at + 16);
    entry.dosTime = Read32(at + 20);
    entry.version = m_pData[at + 24];
    entry.method = m_pData[at + 25];
    const std::uint32_t nameSize = Read16(at + 26);
    entry.attributes = Read32(at + 28);
    const std::uint64_t nameAt = at + kFileHeaderSize;
    if (nameAt + nameSize > m_size) return false;
    const char* rawName = reinterpret_cast<const char*>(m_pData + nameAt);
    TQRarSplitName(rawName, nameSize, (entry.flags & kFileUnicodeName) != 0, entry.name, entry.unicodeName);

    const std::uint64_t dataAt = at + headerSize;
    // headerSize may point past the end, so the pointer is clamped to it. With 100 bytes of
    // archive, data at 90 and a packed size of 50, dataSize becomes 10.
    entry.data = m_pData + std::min<std::uint64_t>(dataAt, m_size);
    entry.dataSize =
        dataAt >= m_size
            ? 0
            : static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.packedSize, m_size - dataAt));
    return true;
}

bool CTQRarBlockScanner::Next(CTQRarEntry& entry)
{
    while (m_pData && m_offset + 7 <= m_size) {
        const std::uint64_t at = m_offset;
        const std::uint8_t type = m_pData[at + 2];
        const std::uint32_t flags = Read16(at + 3);
        const std::uint32_t headerSize = Read16(at + 5);
        // Seven bytes hold the fields read here; a smaller size, such as 0, could keep the walk on
        // the same block for ever.
        if (headerSize < 7 || type == kBlockEnd) break;
        std::uint64_t next = at + headerSize;
        // A file header's data size is its packed size; other blocks carry data only when flagged.
        if (type == kBlockFile || (flags & kBlockHasData)) {
            if (at + 11 > m_size) break;
            next += Read32(at + 7);
        }
        // Moved on before the header is parsed, so the next call starts behind this block and its
        // data.
        m_offset = next;
        if (type != kBlockFile) continue;
        if (!ReadFileHeader(at, headerSize, entry)) break;
        return true;
    }
    // After a break the offset goes to the end, so further calls return false too.
    m_offset = m_size;
    return false;
}

} // namespace Tolvark::IO::Rar

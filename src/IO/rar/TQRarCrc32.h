#pragma once
#include <cstddef>
#include <cstdint>

namespace Tolvark::IO::Rar {

// CRC-32 as the archive format uses it (reflected, polynomial 0xEDB88320); pass the
// previous result to continue over several pieces.
std::uint32_t TQRarCrc32(const void* data, std::size_t size, std::uint32_t crc = 0);

} // namespace Tolvark::IO::Rar

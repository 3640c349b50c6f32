#pragma once
// Four-character codes as RIFF files and DDS headers store them: the first character in the
// lowest byte of a little-endian word.
#include <cstdint>

namespace Tolvark::Platform {

constexpr std::uint32_t TQMakeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

} // namespace Tolvark::Platform

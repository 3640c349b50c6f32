#pragma once
// Four-character codes as RIFF files, DDS headers and pixel formats store them: the first
// character in the lowest byte of a little-endian word.
#include <cstdint>
#include <string>

namespace Tolvark::Platform {

constexpr std::uint32_t TQMakeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

// The four characters of a code ("DXT1", "DIB "); empty when one of them is not printable,
// so that a code is never shown as control characters.
inline std::string TQFourCCText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        if (c < 32 || c > 126) return {};
        text[i] = c;
    }
    return text;
}

} // namespace Tolvark::Platform

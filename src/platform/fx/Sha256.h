#pragma once
// SHA-256, for the keys and checksums of the compile cache: an effect file from a demo must
// not be able to pass for another one's compiled programs.
#include <array>
#include <cstdint>
#include <string>

namespace pallomir::fx {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, size_t size);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    std::array<std::uint8_t, 32> Digest();
    // The digest in lower-case hexadecimal.
    std::string Hex();

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

} // namespace pallomir::fx

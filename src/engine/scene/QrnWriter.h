#pragma once
// Writes the little-endian records of a scene file into a growing byte buffer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class QrnWriter {
public:
    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v);
    void I32(std::int32_t v) { U32(std::uint32_t(v)); }
    void U32(std::uint32_t v);
    void Float(float v);
    void String(std::string_view s);
    void Bytes(const void* data, std::size_t count);

    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::vector<std::uint8_t>& Data() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace quarn

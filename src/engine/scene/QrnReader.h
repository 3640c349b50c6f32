#pragma once
// Reads the little-endian records of a scene file from bytes held in memory. Every read is
// checked against the bytes left: a truncated or damaged file throws CTQException with the
// offset, never reads past the end, and counts are checked against what the rest of the
// file can hold before anything is allocated for them.
#include "Data/CTQString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarn {

class QrnReader {
public:
    QrnReader(const std::uint8_t* data, std::size_t size) : m_pData(data), m_size(size) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::int32_t I32();
    std::uint32_t U32();
    float Float();
    // A 32-bit length and that many bytes; a length at or above limit throws.
    std::string String(std::uint32_t limit = kMaxString);
    void Bytes(void* out, std::size_t count);
    void Skip(std::size_t count);

    // A count read from the file, refused when negative or when count elements of at least
    // bytesEach bytes cannot fit in what is left; what is refused is named in the text.
    std::uint32_t Count(std::int64_t count, std::size_t bytesEach, const char* what) const;

    std::size_t Remaining() const { return m_size - m_offset; }
    std::size_t Offset() const { return m_offset; }
    bool AtEnd() const { return m_offset >= m_size; }

    // The longest string a scene file may hold.
    static constexpr std::uint32_t kMaxString = 1u << 20;

private:
    void Need(std::size_t count) const;

    const std::uint8_t* m_pData;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace quarn

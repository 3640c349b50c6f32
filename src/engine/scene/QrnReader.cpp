/*
 * Moves a single offset through the bytes; the fixed-size reads all end in Bytes, which checks
 * with Need before it copies or advances. So m_offset never passes m_size, a refused Bytes or Skip
 * leaves it where it was, and m_size - m_offset cannot wrap.
 */
#include "engine/scene/QrnReader.h"

#include "Data/Exceptions/CTQException.h"

#include <cstring>

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

void QrnReader::Need(std::size_t count) const
{
    // Compared by subtraction because m_offset + count could wrap for a huge count and pass.
    if (count > m_size - m_offset)
        throw CTQException("[quarn][importer]: Unexpected end of file at byte " + std::to_string(m_offset) +
                           " (" + std::to_string(count) + " bytes wanted, " +
                           std::to_string(m_size - m_offset) + " left).");
}

void QrnReader::Bytes(void* out, std::size_t count)
{
    Need(count);
    if (count) std::memcpy(out, m_pData + m_offset, count);
    m_offset += count;
}

void QrnReader::Skip(std::size_t count)
{
    Need(count);
    m_offset += count;
}

std::uint8_t QrnReader::U8()
{
    std::uint8_t v;
    Bytes(&v, 1);
    return v;
}

std::uint16_t QrnReader::U16()
{
    std::uint8_t b[2];
    Bytes(b, 2);
    return std::uint16_t(b[0] | b[1] << 8);
}

std::uint32_t QrnReader::U32()
{
    std::uint8_t b[4];
    Bytes(b, 4);
    // Each byte is widened before shifting, as b[3] << 24 in a plain int could reach the sign bit.
    // Bytes 78 56 34 12 give 0x12345678.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::int32_t QrnReader::I32()
{
    return std::int32_t(U32());
}

float QrnReader::Float()
{
    const std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

std::string QrnReader::String(std::uint32_t limit)
{
    const std::size_t at = m_offset;
    const std::uint32_t length = U32();
    if (length >= limit)
        throw CTQException("[quarn][importer]: String of " + std::to_string(length) + " bytes at byte " +
                           std::to_string(at) + " is too long (the limit is " + std::to_string(limit) + ").");
    Need(length);
    std::string s(reinterpret_cast<const char*>(m_pData + m_offset), length);
    m_offset += length;
    return s;
}

std::uint32_t QrnReader::Count(std::int64_t count, std::size_t bytesEach, const char* what) const
{
    // Negative values are caught first, which keeps the unsigned cast meaningful, and dividing
    // avoids a product that overflows. With 100 bytes left and 24 each, 4 passes and 5 throws.
    if (count < 0 || (bytesEach > 0 && std::uint64_t(count) > (m_size - m_offset) / bytesEach) ||
        count > std::int64_t(0x7FFFFFFF))
        throw CTQException("[quarn][importer]: Impossible " + std::string(what) + " " +
                           std::to_string(count) + " at byte " + std::to_string(m_offset) +
                           ": the file has " + std::to_string(m_size - m_offset) + " bytes left.");
    return std::uint32_t(count);
}

} // namespace quarn

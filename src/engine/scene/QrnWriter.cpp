/*
 * Appends numbers lowest byte first by shifting, so the result does not depend on the machine's
 * byte order and QrnReader can read it back.
 */
#include "engine/scene/QrnWriter.h"

#include <cstring>

namespace quarn {

void QrnWriter::U16(std::uint16_t v)
{
    U8(std::uint8_t(v));
    U8(std::uint8_t(v >> 8));
}

void QrnWriter::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        U8(std::uint8_t(v >> (8 * i)));
}

void QrnWriter::Float(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void QrnWriter::String(std::string_view s)
{
    // No terminator follows; an empty string is just four zero bytes.
    U32(std::uint32_t(s.size()));
    Bytes(s.data(), s.size());
}

void QrnWriter::Bytes(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

} // namespace quarn

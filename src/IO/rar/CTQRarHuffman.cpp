#include "IO/rar/CTQRarHuffman.h"

namespace Tolvark::IO::Rar {

bool CTQRarHuffman::Build(const std::uint8_t* lengths, unsigned count)
{
    if (count > kMaxSymbols) return false;
    std::array<std::uint32_t, kMaxBits + 1> perLength{};
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > kMaxBits) return false;
        ++perLength[lengths[i]];
    }
    perLength[0] = 0;

    std::uint32_t code = 0;
    std::uint32_t index = 0;
    m_limit[0] = 0;
    m_first[0] = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        code += perLength[len];
        if (code > (1u << len)) return false;
        m_limit[len] = code << (16 - len);
        m_first[len] = index;
        index += perLength[len];
        code <<= 1;
    }
    m_used = index;

    std::array<std::uint32_t, kMaxBits + 1> next = m_first;
    for (unsigned i = 0; i < count; ++i)
        if (lengths[i]) m_symbols[next[lengths[i]]++] = static_cast<std::uint16_t>(i);

    for (std::uint32_t q = 0; q < (1u << kQuickBits); ++q) {
        const std::uint32_t bits = q << (16 - kQuickBits);
        unsigned len = 1;
        while (len <= kQuickBits && bits >= m_limit[len])
            ++len;
        if (len > kQuickBits) {
            m_quickLength[q] = 0;
            continue;
        }
        const std::uint32_t pos = m_first[len] + ((bits - m_limit[len - 1]) >> (16 - len));
        m_quickLength[q] = static_cast<std::uint8_t>(len);
        m_quickSymbol[q] = pos < m_used ? m_symbols[pos] : 0;
    }
    return true;
}

unsigned CTQRarHuffman::Decode(CTQRarBitInput& in) const
{
    const std::uint32_t bits = in.GetBits() & 0xFFFE;
    const std::uint32_t q = bits >> (16 - kQuickBits);
    if (m_quickLength[q]) {
        in.AddBits(m_quickLength[q]);
        return m_quickSymbol[q];
    }
    unsigned len = kQuickBits + 1;
    while (len < kMaxBits && bits >= m_limit[len])
        ++len;
    in.AddBits(len);
    if (bits >= m_limit[len]) return m_used ? m_symbols[0] : 0;
    const std::uint32_t pos = m_first[len] + ((bits - m_limit[len - 1]) >> (16 - len));
    return pos < m_used ? m_symbols[pos] : 0;
}

} // namespace Tolvark::IO::Rar

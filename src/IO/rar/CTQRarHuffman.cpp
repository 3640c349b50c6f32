/*
 * Turns a list of code lengths into the tables that Decode in the header looks codes up in, and
 * resolves the codes too long for the quick table.
 */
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
    // Unused symbols have length 0 and must not take up code space.
    perLength[0] = 0;

    std::uint32_t code = 0;
    std::uint32_t index = 0;
    m_limit[0] = 0;
    m_first[0] = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        code += perLength[len];
        // Three codes of length 1 give 3 > 2 and are refused.
        if (code > (1u << len)) return false;
        // Lengths {1, 2, 2} give limits 0x8000 and 0x10000 and first indexes 0 and 1: a peek of
        // 0x9000 lies between the limits and so has two bits.
        m_limit[len] = code << (16 - len);
        m_first[len] = index;
        index += perLength[len];
        code <<= 1;
    }
    m_used = index;

    // A counting sort: going through the symbols in order keeps codes of one length in symbol
    // order.
    std::array<std::uint32_t, kMaxBits + 1> next = m_first;
    for (unsigned i = 0; i < count; ++i)
        if (lengths[i]) m_symbols[next[lengths[i]]++] = static_cast<std::uint16_t>(i);

    // Each code of up to kQuickBits bits fills the quick entries of every bit pattern it
    // starts; the rest stay 0 and go the long way.
    m_quick.fill(0);
    for (unsigned len = 1; len <= kQuickBits; ++len) {
        const std::uint32_t span = 1u << (kQuickBits - len);
        for (std::uint32_t j = 0; j < perLength[len]; ++j) {
            // The previous length's limit is also the first code of this length, left-aligned;
            // code j lies j steps further on.
            const std::uint32_t first = (m_limit[len - 1] + (j << (16 - len))) >> (16 - kQuickBits);
            const std::uint32_t entry = (len << 16) | m_symbols[m_first[len] + j];
            for (std::uint32_t k = 0; k < span; ++k)
                m_quick[first + k] = entry;
        }
    }
    return true;
}

std::uint32_t CTQRarHuffman::LongCode(std::uint32_t bits) const
{
    unsigned len = kQuickBits + 1;
    while (len < kMaxBits && bits >= m_limit[len])
        ++len;
    std::uint32_t symbol;
    // Past the last limit no code is assigned: len has reached kMaxBits, so 15 bits are consumed
    // and the first symbol is returned.
    if (bits >= m_limit[len]) {
        symbol = m_used ? m_symbols[0] : 0;
    } else {
        const std::uint32_t pos = m_first[len] + ((bits - m_limit[len - 1]) >> (16 - len));
        symbol = pos < m_used ? m_symbols[pos] : 0;
    }
    return (len << 16) | symbol;
}

} // namespace Tolvark::IO::Rar

#pragma once
#include <cstdint>
#include <vector>

namespace Tolvark::Tools {

// Collects bits most significant first, as the archive's decoders read them.
class CTQBitWriter {
public:
    void Put(std::uint32_t value, unsigned bits)
    {
        for (unsigned i = bits; i-- > 0;) {
            m_current = static_cast<std::uint8_t>((m_current << 1) | ((value >> i) & 1));
            if (++m_used == 8) {
                m_bytes.push_back(m_current);
                m_current = 0;
                m_used = 0;
            }
        }
    }
    // Pads the last byte with zero bits and hands the bytes over.
    std::vector<std::uint8_t> Finish()
    {
        if (m_used) Put(0, 8 - m_used);
        return std::move(m_bytes);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_current = 0;
    unsigned m_used = 0;
};

} // namespace Tolvark::Tools

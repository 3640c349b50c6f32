#pragma once
#include "CTQBitWriter.h"

#include <cstdint>
#include <vector>

namespace Tolvark::Tools {

// A prefix code built from symbol counts, limited to 15 bits, with the canonical code values
// the decoder derives from the lengths alone.
class CTQHuffmanCode {
public:
    static constexpr unsigned kMaxBits = 15;

    void Build(const std::vector<std::uint32_t>& counts);
    const std::vector<std::uint8_t>& Lengths() const { return m_lengths; }
    void Write(CTQBitWriter& out, unsigned symbol) const { out.Put(m_codes[symbol], m_lengths[symbol]); }

private:
    static std::vector<std::uint8_t> Lengths(const std::vector<std::uint32_t>& counts);

    std::vector<std::uint8_t> m_lengths;
    std::vector<std::uint32_t> m_codes;
};

} // namespace Tolvark::Tools

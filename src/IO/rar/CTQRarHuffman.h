#pragma once
#include "IO/rar/CTQRarBitInput.h"

#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

// A canonical prefix code given by bit lengths (0 = unused, at most 15): shorter codes come
// first, and codes of one length follow the symbol order.
class CTQRarHuffman {
public:
    static constexpr unsigned kMaxSymbols = 298;
    static constexpr unsigned kMaxBits = 15;

    // False for more symbols than fit or lengths that over-fill the code space (no encoder
    // writes those); an incomplete code is accepted.
    bool Build(const std::uint8_t* lengths, unsigned count);

    // Symbols of codes the table leaves unassigned decode as the first symbol. Codes of up to
    // kQuickBits bits, nearly all of them, take one look-up in the quick table.
    unsigned Decode(CTQRarBitInput& in) const
    {
        const std::uint32_t bits = in.GetBits();
        std::uint32_t code = m_quick[bits >> (16 - kQuickBits)];
        if (!(code >> 16)) code = LongCode(bits & 0xFFFE);
        in.SkipPeeked(code >> 16);
        return code & 0xFFFF;
    }

private:
    static constexpr unsigned kQuickBits = 10;

    // A code longer than kQuickBits: its length above, its symbol below. The reader stays
    // with the caller, so the caller's copy of it can live in registers.
    std::uint32_t LongCode(std::uint32_t bits) const;

    std::array<std::uint32_t, kMaxBits + 1> m_limit{};  // exclusive upper code per length, left-aligned
    std::array<std::uint32_t, kMaxBits + 1> m_first{};  // index of the first symbol of each length
    std::array<std::uint16_t, kMaxSymbols> m_symbols{}; // symbols sorted by code
    unsigned m_used = 0;
    // Per leading kQuickBits bits: the code's length above, its symbol below; 0 for longer codes.
    std::array<std::uint32_t, 1u << kQuickBits> m_quick{};
};

} // namespace Tolvark::IO::Rar

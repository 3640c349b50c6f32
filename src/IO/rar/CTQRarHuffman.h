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
    // Symbols of codes the table leaves unassigned decode as the first symbol.
    unsigned Decode(CTQRarBitInput& in) const;

private:
    static constexpr unsigned kQuickBits = 10;

    std::array<std::uint32_t, kMaxBits + 1> m_limit{};  // exclusive upper code per length, left-aligned
    std::array<std::uint32_t, kMaxBits + 1> m_first{};  // index of the first symbol of each length
    std::array<std::uint16_t, kMaxSymbols> m_symbols{}; // symbols sorted by code
    unsigned m_used = 0;
    std::array<std::uint16_t, 1u << kQuickBits> m_quickSymbol{};
    std::array<std::uint8_t, 1u << kQuickBits> m_quickLength{};
};

} // namespace Tolvark::IO::Rar

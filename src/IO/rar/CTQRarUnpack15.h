#pragma once
#include "IO/rar/CTQRarBitInput.h"
#include "IO/rar/CTQRarWindow.h"

#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

// The 1.5 method: LZ77 where flag bits choose between literals, short and long matches,
// coded with fixed code tables and move-to-front style lists that adapt to the data, plus a
// run of plain Huffman-coded literals when matches stop paying off.
class CTQRarUnpack15 {
public:
    // Decodes one member into the window; false when the data is found damaged.
    bool Unpack(CTQRarBitInput& in, CTQRarWindow& window, std::uint64_t unpackedSize, bool solid);

private:
    // A fixed code: limits of the code values per length and the first value of each length.
    struct Code {
        unsigned start;
        const std::uint32_t* limits;
        const std::uint32_t* base;
    };

    void ResetStatistics();
    void InitLists();
    unsigned DecodeNum(CTQRarBitInput& in, std::uint32_t bits, const Code& code);
    void ReadFlags(CTQRarBitInput& in);
    std::uint32_t ShortLz(CTQRarBitInput& in, CTQRarWindow& window);
    std::uint32_t LongLz(CTQRarBitInput& in, CTQRarWindow& window);
    std::uint32_t HuffLiteral(CTQRarBitInput& in, CTQRarWindow& window);
    std::uint32_t CopyMatch(CTQRarWindow& window, std::uint32_t distance, std::uint32_t length);
    std::uint32_t Remember(CTQRarWindow& window, std::uint32_t distance, std::uint32_t length);
    static void Rebalance(std::array<std::uint16_t, 256>& set, std::array<std::uint8_t, 256>& place);

    std::array<std::uint16_t, 256> m_chSet{}, m_chSetA{}, m_chSetB{}, m_chSetC{};
    std::array<std::uint8_t, 256> m_place{}, m_placeB{}, m_placeC{};
    std::array<std::uint32_t, 4> m_oldDist{};
    unsigned m_oldDistPtr = 0;
    std::uint32_t m_lastDist = 0, m_lastLength = 0;
    std::uint32_t m_avrPlc = 0, m_avrPlcB = 0, m_avrLn1 = 0, m_avrLn2 = 0, m_avrLn3 = 0;
    std::uint32_t m_numHuf = 0, m_buf60 = 0, m_maxDist3 = 0, m_nhfb = 0, m_nlzb = 0;
    std::uint32_t m_flagBuf = 0;
    int m_flagsCnt = 0;
    bool m_stMode = false;
    unsigned m_lCount = 0;
};

} // namespace Tolvark::IO::Rar

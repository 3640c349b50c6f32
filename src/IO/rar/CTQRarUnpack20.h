#pragma once
#include "IO/rar/CTQRarAudioPredictor.h"
#include "IO/rar/CTQRarBitInput.h"
#include "IO/rar/CTQRarHuffman.h"
#include "IO/rar/CTQRarWindow.h"
#include "IO/rar/TQRarFormat.h"

#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

// The 2.0 method: LZ77 over the window with Huffman-coded literals, lengths and distances,
// and blocks in the multimedia mode that code bytes as residuals of adaptive predictors.
// Tables, distances and predictors survive from one member to the next of a solid stream.
class CTQRarUnpack20 {
public:
    // Decodes one member into the window; false when the data is found damaged.
    bool Unpack(CTQRarBitInput& in, CTQRarWindow& window, std::uint64_t unpackedSize, bool solid);

private:
    void Reset();
    bool ReadTables(CTQRarBitInput& in);
    bool ReadLengths(CTQRarBitInput& in, unsigned tableSize);
    void ReadLastTables(CTQRarBitInput& in);
    // One step of LZ decoding; returns the bytes produced, or -1 for damaged data.
    std::int64_t DecodeLz(CTQRarBitInput& in, CTQRarWindow& window);
    std::int64_t CopyMatch(CTQRarWindow& window, std::uint32_t length, std::uint32_t distance);
    std::uint32_t ReadExtra(CTQRarBitInput& in, unsigned bits);

    CTQRarHuffman m_main, m_dist, m_rep, m_pre;
    std::array<CTQRarHuffman, 4> m_audio;
    std::array<std::uint8_t, kMC20 * 4> m_oldLengths{};
    std::array<std::uint8_t, kMC20 * 4> m_lengths{};
    std::array<std::uint32_t, 4> m_oldDist{};
    unsigned m_oldDistPtr = 0;
    std::uint32_t m_lastDist = 0;
    std::uint32_t m_lastLength = 0;
    bool m_tablesRead = false;
    bool m_audioBlock = false;
    unsigned m_channels = 1;
    unsigned m_curChannel = 0;
    int m_channelDelta = 0;
    std::array<CTQRarAudioPredictor, 4> m_predictors{};
};

} // namespace Tolvark::IO::Rar

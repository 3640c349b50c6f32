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
    enum class Step { Continue, Fail };
    // A length for a match that copies nothing (a repeat before any match).
    static constexpr std::uint32_t kNoBytes = 0xFFFFFFFF;

    // Runs of one kind of block: they decode until the member ends, the window needs a
    // flush or the tables change, on local copies of the reader and the write position.
    Step DecodeLz(CTQRarBitInput& in, CTQRarWindow& window, std::int64_t& left);
    Step DecodeAudio(CTQRarBitInput& in, CTQRarWindow& window, std::int64_t& left);
    // The audio run for a channel count: the channels unrolled, each with its table and
    // predictor at a place known when compiling, the predictors held in registers.
    template <unsigned Channels>
    Step DecodeAudioChannels(CTQRarBitInput& in, CTQRarWindow& window, std::int64_t& left);
    bool SwitchTables(CTQRarBitInput& bits);
    static std::uint32_t Budget(std::int64_t left, const CTQRarWindow& window);
    // The length of the match a main-table symbol (256 and above, not the table switch)
    // starts, with its distance remembered as the last one; 0 for damaged data.
    std::uint32_t DecodeMatch(CTQRarBitInput& in, unsigned number);
    std::uint32_t Remember(std::uint32_t length, std::uint32_t distance);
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
    std::array<CTQRarAudioPredictor::History, 4> m_histories{};
};

} // namespace Tolvark::IO::Rar

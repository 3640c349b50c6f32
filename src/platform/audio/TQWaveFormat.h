#pragma once
// The wave format record that sound buffers and recordings describe their samples with.
// Laid out as the 18-byte record of RIFF files so it can be written out unchanged.
#include <cstdint>

namespace Tolvark::Platform {

constexpr std::uint16_t TQ_WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
struct TQWaveFormat {
    std::uint16_t formatTag = TQ_WAVE_FORMAT_PCM;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(TQWaveFormat) == 18);

// Integer PCM with the derived fields filled in.
constexpr TQWaveFormat TQMakePCMFormat(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits = 16)
{
    TQWaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

} // namespace Tolvark::Platform

#pragma once
// Turns PCM of the music's format into the 16-bit stereo of a recording's sound track.
// Samples already in the track's format pass through unchanged; anything else is widened to
// 16 bits, spread to both channels and resampled with cubic (Catmull-Rom) interpolation.
// The resampler keeps its history between calls, so a sound cut into pieces of any size
// comes out as if it had been converted in one go. It holds back the last two source samples
// until the next piece arrives, because it needs the samples after a point to interpolate
// there.
#include "platform/audio/TQWaveFormat.h"

#include <cstdint>
#include <vector>

namespace quarn {

class AudioConverter {
public:
    // Source: integer PCM of 8 or 16 bits, 1 or 2 channels, 4000 to 48000 Hz, block size
    // bits × channels ÷ 8. Target: 16-bit stereo PCM (block size 4), 4000 to 48000 Hz.
    // Neither may carry extra format bytes. False, and the converter unusable, otherwise.
    bool Setup(const Tolvark::Platform::TQWaveFormat& source, const Tolvark::Platform::TQWaveFormat& target);

    bool IsReady() const { return m_bReady; }
    bool IsPassThrough() const { return m_bPassThrough; }

    // A size for the output of `sourceFrames` sample frames that is rarely outgrown.
    std::size_t Capacity(int sourceFrames) const;

    // Converts `sourceFrames` sample frames and replaces `out` with the stereo sample frames
    // produced (two values each). Returns their number.
    int Convert(const void* source, int sourceFrames, std::vector<std::int16_t>* out);

    // Forgets the history: the next sample starts a new sound.
    void Reset();

private:
    void Feed(float left, float right, std::vector<std::int16_t>* out);
    static std::int16_t Interpolate(const float* p, float t);

    bool m_bReady = false;
    bool m_bPassThrough = false;
    int m_iSourceChannels = 0;
    bool m_bSource8Bit = false;
    std::uint32_t m_uSourceRate = 0;
    std::uint32_t m_uTargetRate = 0;
    // Position between the two middle history samples, in units of 1 ÷ target rate of a
    // source sample interval; advances by the source rate per output sample.
    std::uint32_t m_uPhase = 0;
    float m_fInvTargetRate = 0.0f;
    int m_iPrimed = 0; // source samples taken so far, up to 3
    float m_fHistory[2][4] = {};
};

} // namespace quarn

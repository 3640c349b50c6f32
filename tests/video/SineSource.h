#pragma once
// A stand-in for the music: a sine per channel (the right one a fifth higher), remembering
// every value it handed out.
#include "video/ICaptureAudioSource.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace pallomir::test {

class SineSource : public quarn::ICaptureAudioSource {
public:
    SineSource(std::uint32_t rate, std::uint16_t channels, double hertz = 440.0)
        : m_format(Tolvark::Platform::TQMakePCMFormat(rate, channels)), m_hertz(hertz)
    {
    }

    Tolvark::Platform::TQWaveFormat GetWaveFormat() const override { return m_format; }

    void Pull(std::int16_t* dst, int sampleFrames) override
    {
        for (int i = 0; i < sampleFrames; ++i, ++m_position)
            for (int c = 0; c < m_format.channels; ++c) {
                const double phase =
                    2.0 * M_PI * m_hertz * (1.0 + 0.5 * c) * double(m_position) / m_format.samplesPerSec;
                const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
                *dst++ = v;
                pulled.push_back(v);
            }
    }

    std::vector<std::int16_t> pulled;

private:
    Tolvark::Platform::TQWaveFormat m_format;
    double m_hertz;
    std::int64_t m_position = 0;
};

} // namespace pallomir::test

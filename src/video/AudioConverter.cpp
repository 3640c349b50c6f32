/*
 * Resamples PCM sound by sliding a four-sample window per channel over the source and evaluating a
 * cubic between its two middle samples. Setup checks both formats and must succeed before Convert
 * yields anything; Convert copies matching input whole, or hands it frame by frame to Feed, which
 * emits zero or more output frames for each. The window, its fill count and the phase carry over
 * from one Convert call to the next, so pieces must arrive in the order of the sound, with Reset
 * between unrelated sounds.
 */
#include "video/AudioConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarn {

using Tolvark::Platform::TQ_WAVE_FORMAT_PCM;
using Tolvark::Platform::TQWaveFormat;

namespace {

constexpr std::uint32_t kMinRate = 4000;
constexpr std::uint32_t kMaxRate = 48000;

bool RateOk(std::uint32_t rate)
{
    return rate >= kMinRate && rate <= kMaxRate;
}

bool SourceOk(const TQWaveFormat& f)
{
    return f.formatTag == TQ_WAVE_FORMAT_PCM && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           (f.channels == 1 || f.channels == 2) && RateOk(f.samplesPerSec) &&
           f.blockAlign == f.bitsPerSample * f.channels / 8 && f.extraSize == 0;
}

bool TargetOk(const TQWaveFormat& f)
{
    return f.formatTag == TQ_WAVE_FORMAT_PCM && f.bitsPerSample == 16 && f.channels == 2 &&
           f.blockAlign == 4 && RateOk(f.samplesPerSec) && f.extraSize == 0;
}

float SampleAt(const std::uint8_t* p, bool eightBit)
{
    // 8-bit PCM is unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (eightBit) return static_cast<float>((static_cast<int>(*p) - 128) * 256);
    std::int16_t v;
    // The source bytes may not be aligned for a 16-bit read, so they are copied.
    std::memcpy(&v, p, 2);
    return static_cast<float>(v);
}

} // namespace

bool AudioConverter::Setup(const TQWaveFormat& source, const TQWaveFormat& target)
{
    Reset();
    m_bReady = SourceOk(source) && TargetOk(target);
    if (!m_bReady) return false;
    m_iSourceChannels = source.channels;
    m_bSource8Bit = source.bitsPerSample == 8;
    m_uSourceRate = source.samplesPerSec;
    m_uTargetRate = target.samplesPerSec;
    m_fInvTargetRate = 1.0f / static_cast<float>(m_uTargetRate);
    m_bPassThrough = !m_bSource8Bit && m_iSourceChannels == 2 && m_uSourceRate == m_uTargetRate;
    return true;
}

void AudioConverter::Reset()
{
    m_uPhase = 0;
    m_iPrimed = 0;
    std::memset(m_fHistory, 0, sizeof m_fHistory);
}

std::size_t AudioConverter::Capacity(int sourceFrames) const
{
    // The rates stay zero until a Setup succeeds, so this check also guards the division below.
    if (!m_bReady || sourceFrames <= 0) return 0;
    // Each call may end one output sample further than the exact ratio says.
    return static_cast<std::size_t>((std::uint64_t(sourceFrames) + 4) * m_uTargetRate / m_uSourceRate + 2);
}

int AudioConverter::Convert(const void* source, int sourceFrames, std::vector<std::int16_t>* out)
{
    out->clear();
    if (!m_bReady || !source || sourceFrames <= 0) return 0;
    const auto* p = static_cast<const std::uint8_t*>(source);
    if (m_bPassThrough) {
        out->resize(std::size_t(sourceFrames) * 2);
        std::memcpy(out->data(), p, out->size() * 2);
        return sourceFrames;
    }
    out->reserve(Capacity(sourceFrames) * 2);
    const std::size_t bytes = m_bSource8Bit ? 1 : 2;
    for (int i = 0; i < sourceFrames; ++i, p += bytes * m_iSourceChannels) {
        const float left = SampleAt(p, m_bSource8Bit);
        const float right = m_iSourceChannels == 2 ? SampleAt(p + bytes, m_bSource8Bit) : left;
        Feed(left, right, out);
    }
    return static_cast<int>(out->size() / 2);
}

void AudioConverter::Feed(float left, float right, std::vector<std::int16_t>* out)
{
    const float in[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        float* h = m_fHistory[c];
        switch (m_iPrimed) {
        case 0:
            // The first sample takes slot 1, so output begins exactly on it; nothing is emitted
            // until the third sample fills slot 3.
            h[1] = in[c];
            break;
        case 1:
            h[2] = in[c];
            h[0] = 2.0f * h[1] - in[c]; // continue the first step backwards
            break;
        case 2:
            h[3] = in[c];
            break;
        default:
            h[0] = h[1];
            h[1] = h[2];
            h[2] = h[3];
            h[3] = in[c];
        }
    }
    if (m_iPrimed < 3) ++m_iPrimed;
    if (m_iPrimed < 3) return;
    // Every output sample that falls between the two middle samples.
    for (; m_uPhase < m_uTargetRate; m_uPhase += m_uSourceRate) {
        const float t = static_cast<float>(m_uPhase) * m_fInvTargetRate;
        out->push_back(Interpolate(m_fHistory[0], t));
        out->push_back(Interpolate(m_fHistory[1], t));
    }
    // The loop ends with the phase at or above the target rate, so this cannot wrap. From 44100 to
    // 22050 Hz the remainder of 22050 skips the next interval, giving one output for two inputs.
    m_uPhase -= m_uTargetRate;
}

std::int16_t AudioConverter::Interpolate(const float* p, float t)
{
    const float a = (p[1] - p[2]) * 1.5f + (p[3] - p[0]) * 0.5f;
    const float b = p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3];
    const float c = (p[2] - p[0]) * 0.5f;
    const float v = ((a * t + b) * t + c) * t + p[1];
    // The cubic can overshoot its inputs: 0, 32767, 32767, 0 at t = 0.5 gives about 36863, which
    // would not fit 16 bits.
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
}

} // namespace quarn

#pragma once
// The demo clock while recording: frame k shows the demo at k ÷ rate seconds, and its sound
// is the stretch of music from sample floor(k × R ÷ rate) up to floor((k + 1) × R ÷ rate) at
// R samples a second. Everything is computed from the frame number, so nothing drifts however
// long the recording runs.
#include <cstdint>

namespace quarn {

class CaptureClock {
public:
    static constexpr int kDefaultFramesPerSecond = 60;

    explicit CaptureClock(int framesPerSecond = kDefaultFramesPerSecond);

    int GetFramesPerSecond() const { return m_iFramesPerSecond; }
    // The number of the frame to render next.
    std::int64_t GetFrame() const { return m_iFrame; }
    void Advance() { ++m_iFrame; }

    // The demo time of the next frame in whole milliseconds (rounded down) and exactly.
    std::int32_t GetTimeMs() const { return TimeMsOf(m_iFrame); }
    double GetTimeMsExact() const;

    // The first sample frame of the next frame's sound, and how many it has.
    std::int64_t GetFirstSample(std::uint32_t sampleRate) const { return SampleOf(m_iFrame, sampleRate); }
    int GetSamplesInFrame(std::uint32_t sampleRate) const;

    std::int32_t TimeMsOf(std::int64_t frame) const;
    std::int64_t SampleOf(std::int64_t frame, std::uint32_t sampleRate) const;

private:
    int m_iFramesPerSecond;
    std::int64_t m_iFrame = 0;
};

} // namespace quarn

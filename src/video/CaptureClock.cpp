/*
 * Derives times and sample positions from a frame number by multiplying before dividing, in 64-bit
 * integers wherever whole results are needed.
 */
#include "video/CaptureClock.h"

#include <algorithm>
#include <limits>

namespace quarn {

// A rate below 1 becomes 1, which keeps the divisions defined.
CaptureClock::CaptureClock(int framesPerSecond) : m_iFramesPerSecond(std::max(framesPerSecond, 1)) {}

double CaptureClock::GetTimeMsExact() const
{
    return double(m_iFrame) * 1000.0 / m_iFramesPerSecond;
}

int CaptureClock::GetSamplesInFrame(std::uint32_t sampleRate) const
{
    // Subtracting two rounded-down positions leaves no gaps: 44100 Hz at 48 frames a second gives
    // 918, 919, 919, 919.
    return static_cast<int>(SampleOf(m_iFrame + 1, sampleRate) - SampleOf(m_iFrame, sampleRate));
}

std::int32_t CaptureClock::TimeMsOf(std::int64_t frame) const
{
    const std::int64_t ms = frame * 1000 / m_iFramesPerSecond;
    // Demo times are 32-bit; a recording of 24 days stops advancing rather than wrapping.
    return static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

std::int64_t CaptureClock::SampleOf(std::int64_t frame, std::uint32_t sampleRate) const
{
    return frame * sampleRate / m_iFramesPerSecond;
}

} // namespace quarn

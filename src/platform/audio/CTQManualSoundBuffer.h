#pragma once
// A sound buffer without a device: time passes only when the owner says so, and the play
// cursor moves by exactly the sample frames played. Lets the music streamer and the demo
// clock be driven deterministically.
#include "platform/audio/CTQSoundBuffer.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace Tolvark::Platform {

class CTQManualSoundBuffer : public CTQSoundBuffer {
public:
    // `writeLeadBytes`: how far the write cursor runs ahead of the play cursor while
    // playing, like the part of the ring a real device has already committed.
    CTQManualSoundBuffer(std::uint32_t rate, std::uint16_t channels, std::uint32_t writeLeadBytes = 0);

    // Plays `frames` sample frames.
    void AdvanceFrames(std::uint32_t frames);
    // Plays what fits into `duration`; fractions of a sample frame carry over to the next call.
    void AdvanceTime(std::chrono::nanoseconds duration);
    // Plays `frames` sample frames and returns the bytes a device would have received.
    std::vector<std::uint8_t> RenderFrames(std::uint32_t frames);

private:
    std::uint32_t WriteLead() const override { return m_uWriteLead; }

    std::uint32_t m_uWriteLead;
    std::int64_t m_iCarry = 0; // frame fractions, in frames times 1e9
};

} // namespace Tolvark::Platform

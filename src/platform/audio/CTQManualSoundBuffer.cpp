/*
 * Stands in for a device by calling Render itself: the Advance methods discard the rendered bytes,
 * while RenderFrames hands them back. AdvanceTime turns a duration into whole frames and leaves
 * the rendering to AdvanceFrames.
 */
#include "platform/audio/CTQManualSoundBuffer.h"

#include <algorithm>

namespace Tolvark::Platform {

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::uint32_t kPieceFrames = 4096;
} // namespace

CTQManualSoundBuffer::CTQManualSoundBuffer(std::uint32_t rate, std::uint16_t channels,
                                           std::uint32_t writeLeadBytes)
    : CTQSoundBuffer(rate, channels), m_uWriteLead(writeLeadBytes)
{
}

void CTQManualSoundBuffer::AdvanceFrames(std::uint32_t frames)
{
    const std::uint32_t block = GetFormat().blockAlign;
    // One piece of scratch serves the whole loop: 10000 frames go as 4096, 4096 and 1808.
    std::vector<std::uint8_t> scratch(std::size_t{std::min(frames, kPieceFrames)} * block);
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, kPieceFrames);
        Render(scratch.data(), n * block);
        frames -= n;
    }
}

void CTQManualSoundBuffer::AdvanceTime(std::chrono::nanoseconds duration)
{
    // The carry keeps short steps from losing time: at 44100 Hz, 1 ms gives 44 frames and leaves
    // 100,000,000, so ten such calls play 441 frames.
    m_iCarry += duration.count() * static_cast<std::int64_t>(GetFormat().samplesPerSec);
    const std::int64_t frames = m_iCarry / kNanosPerSecond;
    m_iCarry -= frames * kNanosPerSecond;
    AdvanceFrames(static_cast<std::uint32_t>(frames));
}

std::vector<std::uint8_t> CTQManualSoundBuffer::RenderFrames(std::uint32_t frames)
{
    std::vector<std::uint8_t> out(std::size_t{frames} * GetFormat().blockAlign);
    Render(out.data(), static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace Tolvark::Platform

/*
 * Counts ticks and turns them into a rate once the interval has passed, then starts a new count;
 * between updates the old rate stands.
 */
#include "Time/CTQTimer.h"

#include "Time/TQCounter.h"

namespace Tolvark::Time {

CTQTimer::CTQTimer() : CTQTimer(TQTimeGetTime()) {}

CTQTimer::CTQTimer(std::uint32_t nowMs) : m_uLastUpdate(nowMs), m_uCurrent(nowMs) {}

void CTQTimer::Tick()
{
    Tick(TQTimeGetTime());
}

void CTQTimer::Tick(std::uint32_t nowMs)
{
    if (!m_bEnabled) return;
    m_uCurrent = nowMs;
    ++m_iFrames;
    const std::uint32_t elapsed = nowMs - m_uLastUpdate; // unsigned: survives the 49-day wrap
    if (static_cast<float>(elapsed) > m_fInterval) {
        // 15 frames in 250 ms give 1000 / 250 * 15 = 60.
        m_fFPS = 1000.0f / static_cast<float>(elapsed) * static_cast<float>(m_iFrames);
        m_uLastUpdate = nowMs;
        m_iFrames = 0;
    }
}

} // namespace Tolvark::Time

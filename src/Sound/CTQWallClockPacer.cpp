/*
 * Sleeps on a condition variable so that Wake can cut a wait short; the flag stays set until
 * Rearm, so later waits return at once.
 */
#include "Sound/CTQWallClockPacer.h"

namespace Tolvark::Sound {

void CTQWallClockPacer::Wait(std::chrono::milliseconds period)
{
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, period, [this] { return m_bWoken; });
}

void CTQWallClockPacer::Wake()
{
    {
        std::lock_guard guard(m_mutex);
        m_bWoken = true;
    }
    m_cv.notify_all();
}

void CTQWallClockPacer::Rearm()
{
    std::lock_guard guard(m_mutex);
    m_bWoken = false;
}

} // namespace Tolvark::Sound

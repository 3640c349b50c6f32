/*
 * Times frames as the difference between two counter readings, each reading becoming the start of
 * the next lap.
 */
#include "Time/CTQFrameStopwatch.h"

namespace Tolvark::Time {

CTQFrameStopwatch::CTQFrameStopwatch() : CTQFrameStopwatch(TQSystemCounter()) {}

CTQFrameStopwatch::CTQFrameStopwatch(TQCounter counter) : m_counter(std::move(counter))
{
    if (m_counter.frequency <= 0) m_counter.frequency = 1;
    // Without a Lap, the first Elapsed measures from construction.
    m_iLast = Read();
}

void CTQFrameStopwatch::Lap()
{
    m_iLast = Read();
    m_bRunning = true;
}

float CTQFrameStopwatch::Elapsed()
{
    const std::int64_t now = Read();
    const std::int64_t diff = now - m_iLast;
    m_iLast = now;
    m_iAccumulated += diff > 0 ? diff : 0;
    // A counter that stood still or went back gives 0, and the next lap starts from the new
    // reading.
    if (diff <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(diff) / static_cast<double>(m_counter.frequency));
}

} // namespace Tolvark::Time

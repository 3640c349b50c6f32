/*
 * A clock that stores no running time. It keeps the counter value that stands for time 0 and works
 * out the milliseconds on each GetTime. While running, the other end of the difference is the live
 * counter; otherwise it is m_dFrozen. SetTime therefore shifts the origin of a running clock but
 * the frozen end of a stopped one.
 */
#include "Time/CTQCycleCounterTimeSource.h"

#include <cmath>
#include <limits>

namespace Tolvark::Time {

CTQCycleCounterTimeSource::CTQCycleCounterTimeSource() : CTQCycleCounterTimeSource(TQSystemCounter()) {}

CTQCycleCounterTimeSource::CTQCycleCounterTimeSource(TQCounter counter) : m_counter(std::move(counter))
{
    // Frequency is a divisor in GetTime, so it must not be zero.
    if (m_counter.frequency <= 0) m_counter.frequency = 1;
}

double CTQCycleCounterTimeSource::Now() const
{
    return static_cast<double>(m_counter.read());
}

void CTQCycleCounterTimeSource::GetTime(std::int32_t& out)
{
    // Differences are taken in counter units first, so whole milliseconds stay whole.
    const double ms = ((m_iState == RUNNING ? Now() : m_dFrozen) - m_dStart) * 1000.0 / Frequency();
    // Truncation; a clock left running for weeks saturates instead of wrapping undefined.
    const double t = std::trunc(ms);
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        out = std::numeric_limits<std::int32_t>::max();
    else if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        out = std::numeric_limits<std::int32_t>::min();
    else
        out = static_cast<std::int32_t>(t);
}

std::int32_t CTQCycleCounterTimeSource::SetTime(const std::int32_t& ms)
{
    // At 1000000 ticks per second and a counter of 5000000, setting 2000 ms puts the origin at
    // 3000000, and GetTime then counts on from 2000. In the reset state neither branch runs and
    // the time stays as it is.
    if (m_iState == RUNNING)
        m_dStart = Now() - ms * Frequency() / 1000.0;
    else if (m_iState == STOPPED)
        m_dFrozen = m_dStart + ms * Frequency() / 1000.0;
    return m_iState == RUNNING ? 0 : m_iState - 1;
}

bool CTQCycleCounterTimeSource::Start()
{
    if (m_iState == RUNNING) return false;
    m_dStart = Now();
    m_dFrozen = 0;
    m_iState = RUNNING;
    return true;
}

bool CTQCycleCounterTimeSource::Reset()
{
    if (m_iState == RESET) return false;
    // With both ends equal, the difference in GetTime is 0 until the next Start.
    m_dFrozen = m_dStart;
    m_iState = RESET;
    return true;
}

bool CTQCycleCounterTimeSource::Stop()
{
    if (m_iState == STOPPED) return false;
    m_dFrozen = Now();
    m_iState = STOPPED;
    return true;
}

} // namespace Tolvark::Time

#pragma once
// Measures the time between frames for pacing: Elapsed gives the seconds since the last
// Lap or Elapsed and restarts from now; never negative.
#include "Time/TQCounter.h"

#include <cstdint>

namespace Tolvark::Time {

class CTQFrameStopwatch {
public:
    CTQFrameStopwatch();
    explicit CTQFrameStopwatch(TQCounter counter);

    void Lap();
    float Elapsed();
    // A fixed counter value to read instead of the real counter (0: the real counter).
    void SetFixedCounter(std::int64_t value) { m_iFixed = value; }

private:
    std::int64_t Read() const { return m_iFixed != 0 ? m_iFixed : m_counter.read(); }

    TQCounter m_counter;
    std::int64_t m_iLast = 0;
    std::int64_t m_iFixed = 0;
    std::int64_t m_iAccumulated = 0;
    bool m_bRunning = false;
};

} // namespace Tolvark::Time

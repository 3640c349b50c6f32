#pragma once
// A time source on the high-resolution counter. Start always begins again at 0.
#include "Time/ITQTimeSource.h"
#include "Time/TQCounter.h"

namespace Tolvark::Time {

class CTQCycleCounterTimeSource : public ITQTimeSource {
public:
    CTQCycleCounterTimeSource();
    // A source on another counter (tests drive a manual one).
    explicit CTQCycleCounterTimeSource(TQCounter counter);

    void GetTime(std::int32_t& out) override;
    std::int32_t SetTime(const std::int32_t& ms) override;
    bool Start() override;
    bool Reset() override;
    bool Stop() override;
    std::int32_t GetState() override { return m_iState; }

private:
    // The counter now, and its ticks per second.
    double Now() const;
    double Frequency() const { return static_cast<double>(m_counter.frequency); }

    TQCounter m_counter;
    std::int32_t m_iState = RESET;
    // Counter values (in counter units) of the time origin and of the pause.
    double m_dStart = 0;
    double m_dFrozen = 0;
};

} // namespace Tolvark::Time

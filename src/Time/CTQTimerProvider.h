#pragma once
// The demo clock of the player: selector 0 forwards to the music clock (see TQMusicClock.h),
// any other selector to the provider's own counter source. Without a music clock, selector
// 0 reads 0 and reports the reset state; nothing stands in for the music.
#include "Time/CTQCycleCounterTimeSource.h"

namespace Tolvark::Time {

class CTQTimerProvider : public ITQTimeSource {
public:
    CTQTimerProvider() = default;
    explicit CTQTimerProvider(TQCounter counter) : m_CFreeClock(std::move(counter)) {}

    void GetTime(std::int32_t& out) override;
    std::int32_t SetTime(const std::int32_t& ms) override;
    bool Start() override;
    bool Reset() override;
    bool Stop() override;
    std::int32_t GetState() override;

    std::int32_t GetSelector() const { return m_iSelector; }
    void SetSelector(std::int32_t selector) { m_iSelector = selector; }
    CTQCycleCounterTimeSource& GetFreeClock() { return m_CFreeClock; }

private:
    // The source the selector names, or null (selector 0 without a music clock).
    ITQTimeSource* Source();

    std::int32_t m_iSelector = 0;
    CTQCycleCounterTimeSource m_CFreeClock;
};

} // namespace Tolvark::Time

#pragma once
// The music player is the demo clock. It registers itself here when it exists; the timer
// provider and the time lines reach it through this slot, shared with plug-ins as a
// singleton. Until a music clock is plugged in there is none (null).
#include "Data/CTQSingleton.h"
#include "Time/ITQTimeSource.h"

namespace Tolvark::Time {

class CTQMusicClockSlot : public Common::CTQSingleton<CTQMusicClockSlot, 0> {
public:
    ITQTimeSource* Get() const { return m_pClock; }
    void Set(ITQTimeSource* clock) { m_pClock = clock; }

private:
    ITQTimeSource* m_pClock = nullptr;
};

inline ITQTimeSource* TQGetMusicClock()
{
    return CTQMusicClockSlot::Instance().Get();
}

inline void TQSetMusicClock(ITQTimeSource* clock)
{
    CTQMusicClockSlot::Instance().Set(clock);
}

} // namespace Tolvark::Time

/*
 * Forwards each clock call to the source the selector names, looked up afresh every time, so the
 * music clock may come or go between calls.
 */
#include "Time/CTQTimerProvider.h"

#include "Time/TQMusicClock.h"

namespace Tolvark::Time {

ITQTimeSource* CTQTimerProvider::Source()
{
    // Changing the selector carries neither time nor state over to the other source.
    return m_iSelector == 0 ? TQGetMusicClock() : &m_CFreeClock;
}

void CTQTimerProvider::GetTime(std::int32_t& out)
{
    if (ITQTimeSource* source = Source())
        source->GetTime(out);
    else
        out = 0;
}

std::int32_t CTQTimerProvider::SetTime(const std::int32_t& ms)
{
    ITQTimeSource* source = Source();
    return source ? source->SetTime(ms) : RESET - 1;
}

bool CTQTimerProvider::Start()
{
    ITQTimeSource* source = Source();
    // False can mean that there is no source or that the source refused the change.
    return source && source->Start();
}

bool CTQTimerProvider::Reset()
{
    ITQTimeSource* source = Source();
    return source && source->Reset();
}

bool CTQTimerProvider::Stop()
{
    ITQTimeSource* source = Source();
    return source && source->Stop();
}

std::int32_t CTQTimerProvider::GetState()
{
    ITQTimeSource* source = Source();
    return source ? source->GetState() : RESET;
}

} // namespace Tolvark::Time

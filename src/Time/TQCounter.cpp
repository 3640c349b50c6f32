/*
 * Both readings come from one monotonic nanosecond count, so changes to the wall clock do not move
 * them; the cast to 32 bits makes the milliseconds wrap.
 */
#include "Time/TQCounter.h"

#include <ctime>

namespace Tolvark::Time {

namespace {
std::int64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
} // namespace

TQCounter TQSystemCounter()
{
    return TQCounter{&MonotonicNanoseconds, 1000000000LL};
}

std::uint32_t TQTimeGetTime()
{
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000LL);
}

} // namespace Tolvark::Time

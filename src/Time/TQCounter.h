#pragma once
// The high-resolution counter the clocks read: a monotonic count and its frequency.
#include <cstdint>
#include <functional>

namespace Tolvark::Time {

struct TQCounter {
    std::function<std::int64_t()> read;
    std::int64_t frequency = 1;
};

// The monotonic system clock in nanoseconds.
TQCounter TQSystemCounter();
// Milliseconds of the monotonic clock, wrapping like a 32-bit millisecond timer.
std::uint32_t TQTimeGetTime();

} // namespace Tolvark::Time

/*
 * Converts floating-point results to integers with a defined result for every input, and finds
 * where a time lies between two others. The narrower conversions start from the 64-bit one and
 * then clamp or wrap its result.
 */
#include "Controllers/TQControllerMath.h"

#include <cmath>
#include <limits>

namespace Tolvark::DemoSys {

std::int64_t TQTruncToInt64(double value)
{
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int32_t TQTruncToInt32(double value)
{
    return TQSaturateInt32(TQTruncToInt64(value));
}

std::int32_t TQSaturateInt32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t TQTruncToUInt32Mod(double value)
{
    // -1.5 is truncated to -1 and becomes 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(TQTruncToInt64(value)));
}

double TQFraction(int from, int to, int t)
{
    // Widened before subtracting, because the difference of two ints can overflow an int.
    const double span = static_cast<double>(to) - static_cast<double>(from);
    if (span == 0) return 1.0;
    return (static_cast<double>(t) - static_cast<double>(from)) / span;
}

} // namespace Tolvark::DemoSys

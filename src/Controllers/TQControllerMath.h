#pragma once
// Number conversions of the controllers' computations. Out-of-range and not-a-number
// results are pinned to the target range instead of being undefined.
#include <cstdint>

namespace Tolvark::DemoSys {

// Toward zero, into the 64-bit range; not-a-number gives 0.
std::int64_t TQTruncToInt64(double value);
// Toward zero, into the 32-bit range; not-a-number gives 0.
std::int32_t TQTruncToInt32(double value);
// A 64-bit integer pinned to the 32-bit range.
std::int32_t TQSaturateInt32(std::int64_t value);
// Through a 64-bit integer (toward zero), then kept modulo 2^32.
std::uint32_t TQTruncToUInt32Mod(double value);
// Where t lies between the times from and to, (t - from) / (to - from), in double precision.
// Equal times (reachable only through a stale lookup cursor) give 1: the later key frame is
// the one in force.
double TQFraction(int from, int to, int t);
// value mod 256 for any sign: an index into a 256-entry table.
inline unsigned TQWrap256(std::int64_t value)
{
    return static_cast<unsigned>(static_cast<std::uint64_t>(value) & 255u);
}

} // namespace Tolvark::DemoSys

#pragma once
// a * b / c rounded to the nearest integer, halves away from zero, without overflowing the
// product. Sample counts and milliseconds are converted with it in both directions, so a
// time that was set reads back unchanged.
#include <cstdint>

namespace Tolvark::Sound {

constexpr std::int64_t TQMulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0) return -1;
    const __int128 product = static_cast<__int128>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const __int128 num = product < 0 ? -product : product;
    const __int128 den = c < 0 ? -static_cast<__int128>(c) : c;
    const __int128 quotient = (num + den / 2) / den;
    return static_cast<std::int64_t>(negative ? -quotient : quotient);
}

} // namespace Tolvark::Sound

/*
 * Converts doubles to text and text to numbers, with no failure reported to the caller. TQGcvt
 * leaves the rounding to snprintf, then strips the result to sign, digits and decimal exponent and
 * lays these out again in fixed or exponent form. The parsers rest on strtoll and strtod, and the
 * 32-bit one narrows the result of the 64-bit one.
 */
#include "Data/TQFloatText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Tolvark::Data {

std::string TQGcvt(double value, int digits)
{
    if (std::isnan(value)) return "1.#QNAN";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;

    // "%.*e" rounds to the requested significant digits and gives the decimal exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    const char* p = buf;
    std::string out;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string mantissa;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mantissa += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Trailing zeros go but one digit stays, so zero ends up as "0" and is caught below; negative
    // zero gives "-0.".
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa == "0") return out + "0.";

    // 0.05 has exponent -2 and becomes "5.e-002".
    if (exponent < -1 || exponent > digits - 1) {
        out += mantissa[0];
        out += '.';
        out += mantissa.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    // Only exponent -1 gets here, so the zero padding is empty: 0.125 has digits "125" and gives
    // "0.125".
    if (exponent < 0)
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    const auto intDigits = static_cast<std::size_t>(exponent + 1);
    // Stripped zeros are put back before the point: 100 has digits "1" and exponent 2, so two
    // zeros are added for "100.".
    if (mantissa.size() <= intDigits)
        return out + mantissa + std::string(intDigits - mantissa.size(), '0') + ".";
    return out + mantissa.substr(0, intDigits) + "." + mantissa.substr(intDigits);
}

std::int32_t TQAtol(const char* text)
{
    if (!text) return 0;
    const std::int64_t v = TQAtoi64(text);
    // Clamped before the cast, which would otherwise drop the high bits: "3000000000" gives
    // 2147483647.
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int64_t TQAtoi64(const char* text)
{
    if (!text) return 0;
    errno = 0;
    return std::strtoll(text, nullptr, 10);
}

double TQAtof(const char* text)
{
    if (!text) return 0;
    return std::strtod(text, nullptr);
}

} // namespace Tolvark::Data

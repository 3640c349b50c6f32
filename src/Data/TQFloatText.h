#pragma once
// Numbers as text, with the conversions of the C runtime the editor's texts were made with.
#include <cstdint>
#include <string>

namespace Tolvark::Data {

// 12 significant digits: fixed form for decimal exponents -1..11 ("0.10000000149", "100.",
// "1.125"), exponent form otherwise ("-5.00000007451e-002", "1.e+020").
std::string TQGcvt(double value, int digits = 12);

// Runtime-library parses: leading white space, optional sign, digits; trailing text is
// ignored and no number gives 0. Overflow saturates as the runtime library does.
std::int32_t TQAtol(const char* text);
std::int64_t TQAtoi64(const char* text);
double TQAtof(const char* text);

} // namespace Tolvark::Data

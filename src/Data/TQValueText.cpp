/*
 * Converts the scalar values to text and back, one overload for each type. The ToText side formats
 * into a thread-local buffer inside each function and returns a pointer to it, while bool returns
 * literals. The FromText side parses with the TQAto functions and narrows the result to the target
 * type; out-of-range numbers wrap or saturate depending on the type, and only bool can throw.
 */
#include "Data/TQValueText.h"

#include "Data/CTQString.h"
#include "Data/Exceptions/CTQException.h"
#include "Data/TQFloatText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Tolvark::Data {

namespace {
// The runtime's buffers are per class; making them per thread as well keeps the editor's
// thread and the render thread from overwriting each other's texts.
template <std::size_t N, class F> const char* WriteInto(char (&buffer)[N], F&& write)
{
    // N is deduced from the array, so the bound given to snprintf can't drift from the buffer's
    // real size.
    write(buffer, N);
    return buffer;
}
} // namespace

const char* TQValueToText(bool value)
{
    return value ? "true" : "false";
}

const char* TQValueToText(std::int32_t value)
{
    thread_local char buffer[34];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%" PRId32, value); });
}

const char* TQValueToText(std::uint32_t value)
{
    thread_local char buffer[34];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%" PRIu32, value); });
}

// The same format as for unsigned int but another buffer, so a colour's text survives a later
// unsigned int conversion.
const char* TQColorValueToText(std::uint32_t value)
{
    thread_local char buffer[34];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%" PRIu32, value); });
}

const char* TQValueToText(std::uint8_t value)
{
    // Exactly "255" and its terminator.
    thread_local char buffer[4];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%u", unsigned{value}); });
}

const char* TQValueToText(std::uint16_t value)
{
    // Exactly "65535" and its terminator.
    thread_local char buffer[6];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%u", unsigned{value}); });
}

const char* TQValueToText(std::int64_t value)
{
    thread_local char buffer[66];
    return WriteInto(buffer, [&](char* b, std::size_t n) { std::snprintf(b, n, "%" PRId64, value); });
}

const char* TQValueToText(float value)
{
    thread_local char buffer[349];
    const std::string text = TQGcvt(static_cast<double>(value), 12);
    // A text of the buffer's full size is refused too, since the copy below takes the terminator
    // along.
    if (text.size() >= sizeof buffer) return "<ERROR>";
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// Null throws like any other unknown word, and out keeps its old value when it does.
void TQValueFromText(const char* text, bool& out)
{
    if (text && CTQString::Compare(text, "true") == 0)
        out = true;
    else if (text && CTQString::Compare(text, "false") == 0)
        out = false;
    else
        throw Exceptions::CTQException("Conversion fault converting to bool!");
}

// Saturates at the 32-bit limits; null gives 0.
void TQValueFromText(const char* text, std::int32_t& out)
{
    out = TQAtol(text);
}

void TQValueFromText(const char* text, std::uint32_t& out)
{
    // Parsed in 64 bits because TQAtol would stop at 2147483647. The low 32 bits are kept, so "-1"
    // gives 4294967295 and "4294967296" gives 0.
    out = static_cast<std::uint32_t>(static_cast<std::uint64_t>(TQAtoi64(text)));
}

void TQValueFromText(const char* text, std::uint8_t& out)
{
    // Keeps the low 8 bits instead of clamping: "300" gives 44 and "-1" gives 255.
    out = static_cast<std::uint8_t>(static_cast<std::uint32_t>(TQAtol(text)));
}

void TQValueFromText(const char* text, std::uint16_t& out)
{
    // Keeps the low 16 bits: "70000" gives 4464.
    out = static_cast<std::uint16_t>(static_cast<std::uint32_t>(TQAtol(text)));
}

void TQValueFromText(const char* text, std::int64_t& out)
{
    out = TQAtoi64(text);
}

void TQValueFromText(const char* text, float& out)
{
    const double value = TQAtof(text);
    // Beyond the float range the conversion is undefined in C++; the runtime gives infinity.
    if (value > std::numeric_limits<float>::max())
        out = std::numeric_limits<float>::infinity();
    else if (value < -std::numeric_limits<float>::max())
        out = -std::numeric_limits<float>::infinity();
    else
        out = static_cast<float>(value);
}

} // namespace Tolvark::Data

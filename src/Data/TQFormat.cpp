/*
 * Expands a format string by walking it once and taking arguments from the list in order, one for
 * each known specifier. The specifier, not the argument's kind, picks the accessor, and the
 * accessors of TQFormatArg convert between kinds, so a mismatch gives a converted value or 0
 * rather than a misread one. TQFormatInto runs the same expansion and then cuts the result to the
 * caller's buffer.
 */
#include "Data/TQFormat.h"

#include "Data/CTQString.h"
#include "Data/TQFloatText.h"

#include <algorithm>
#include <cstring>

namespace Tolvark::Data {

// Doubles lose their fraction toward zero, so 2.9 gives 2; text and objects give 0.
std::int64_t TQFormatArg::Signed() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return static_cast<std::int64_t>(m_unsigned);
    case Kind::Double:
        return static_cast<std::int64_t>(m_double);
    default:
        return 0;
    }
}

std::uint64_t TQFormatArg::Unsigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        // A negative 32-bit value prints as its 32-bit pattern, as the runtime library does.
        return m_bits <= 32 ? static_cast<std::uint32_t>(m_signed) : static_cast<std::uint64_t>(m_signed);
    case Kind::Unsigned:
        return m_unsigned;
    case Kind::Double:
        return static_cast<std::uint64_t>(m_double);
    default:
        return 0;
    }
}

double TQFormatArg::Double() const
{
    switch (m_kind) {
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    case Kind::Double:
        return m_double;
    default:
        return 0;
    }
}

std::string TQFormatArg::Text() const
{
    // A set m_string is used whatever the kind says, so it has to be tested before the switch.
    if (m_string) return m_string->Str();
    switch (m_kind) {
    case Kind::Text:
        return m_text ? m_text : "<NULL>";
    case Kind::Object:
        return m_object ? m_object->ToString() : "<NULL>";
    case Kind::Signed:
        return std::to_string(m_signed);
    case Kind::Unsigned:
        return std::to_string(m_unsigned);
    case Kind::Double:
        // The cast to float comes before the 12 digits are taken, so 0.1 prints as
        // "0.10000000149", the same as with "%f".
        return TQGcvt(static_cast<float>(m_double));
    }
    return {};
}

// Differs from Text() in the word for null and in turning a null ToString() result into empty
// text; arguments that are neither objects nor null text print as with "%s".
std::string TQFormatArg::ObjectText() const
{
    if (m_kind == Kind::Object) {
        if (!m_object) return "<NULLOBJ>";
        const char* text = m_object->ToString();
        return text ? text : "";
    }
    if (m_kind == Kind::Text && !m_text) return "<NULLOBJ>";
    return Text();
}

namespace {

std::string Binary(std::int64_t value)
{
    if (value == 0) return "0";
    std::string digits;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in the
    // signed type.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    while (magnitude) {
        digits += static_cast<char>('0' + (magnitude & 1));
        magnitude >>= 1;
    }
    // Digits are collected lowest first, so the sign goes on last and the reversal brings it to
    // the front: -5 collects "101-" and gives "-101".
    if (value < 0) digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string Hex(std::uint64_t value)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string digits;
    // The body runs at least once so that 0 gives "0" and not empty text.
    do {
        digits += kDigits[value & 15];
        value >>= 4;
    } while (value);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

} // namespace

std::string TQFormatUnbounded(const char* format, std::initializer_list<TQFormatArg> args)
{
    std::string out;
    if (!format) return out;
    auto next = args.begin();
    const auto take = [&]() -> const TQFormatArg* { return next == args.end() ? nullptr : &*next++; };
    for (const char* p = format; *p; ++p) {
        // A "%" at the very end is copied as it stands. This test also keeps the terminator out of
        // the strchr below, which would find it and count it as a specifier.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        const char spec = *++p;
        // "%%" lands here as well and writes both percent signs.
        if (std::strchr("dbxsof", spec) == nullptr) {
            out += '%';
            out += spec;
            continue;
        }
        const TQFormatArg* arg = take();
        if (!arg) continue; // a missing argument writes nothing rather than reading garbage
        switch (spec) {
        case 'd':
            out += std::to_string(arg->Signed());
            break;
        case 'b':
            out += Binary(arg->Signed());
            break;
        case 'x':
            out += Hex(arg->Unsigned());
            break;
        case 's':
            out += arg->Text();
            break;
        case 'o':
            out += arg->ObjectText();
            break;
        case 'f':
            out += TQGcvt(static_cast<float>(arg->Double()));
            break;
        }
    }
    return out;
}

std::size_t TQFormatInto(char* buffer, std::size_t size, const char* format,
                         std::initializer_list<TQFormatArg> args)
{
    if (!buffer || size == 0) return 0;
    const std::string text = TQFormatUnbounded(format, args);
    // One byte is kept for the terminator: a size of 8 holds at most 7 characters, and a size of 1
    // gives an empty string.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace Tolvark::Data

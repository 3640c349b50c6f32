/*
 * Encodes and decodes protocol tokens and computes their size field. Both readers take the fields
 * in the order size, type, text through ReadField, which consumes one byte at a time and so never
 * reads past a token's last ";". ReadFrom accepts whatever the fields convert to, while
 * ReadCheckedFrom tests the size and type before going on. The size is computed when text is set
 * but taken from the stream when read, and WriteTo writes whichever is stored.
 */
#include "protocol/CTQMessage.h"

#include "Data/Exceptions/CTQException.h"

#include "Data/TQFloatText.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace Tolvark::Data {

namespace {

std::int32_t DecimalDigits(std::int64_t value)
{
    return static_cast<std::int32_t>(std::to_string(value).size());
}

// The runtime library's decimal conversion: white space, an optional sign, digits up to
// the first other byte; 0 without a number.
std::int32_t ToInt(const CTQString& text)
{
    return TQAtol(text.c_str());
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What the conversion reads as a number: skipped bytes, then digits only, no sign.
bool IsSizeField(const CTQString& field)
{
    const std::string_view text = field.View();
    std::size_t at = 0;
    while (at < text.size() && (text[at] == '\0' || std::isspace(static_cast<unsigned char>(text[at]))))
        ++at;
    if (at == text.size()) return false;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) return false;
        // Capping at kMaxSize + 1, which is 260, keeps a long run of digits from overflowing: once
        // there, the value stays at 260 and is refused, while 259 passes.
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), CTQMessage::kMaxSize + 1);
    }
    return value <= CTQMessage::kMaxSize;
}

bool IsTypeField(const CTQString& field)
{
    return field.GetLength() == 1 && IsDigit(field.View()[0]);
}

// The field as a log line can show it: bytes outside printable ASCII as \xNN.
std::string Printable(const CTQString& field)
{
    std::string text;
    for (const char c : field.View()) {
        // Unsigned, because a negative char would give a wrong index into kHex below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
    }
    return text;
}

[[noreturn]] void ThrowMalformed(const char* name, const CTQString& field)
{
    throw Exceptions::CTQException(
        CTQString::Format("Malformed token: bad %s field '%s'", name, Printable(field).c_str()));
}

} // namespace

CTQMessage::CTQMessage() = default;

CTQMessage::CTQMessage(const CTQString& text, std::int32_t type)
{
    // The type goes first, since SetText counts its digits in the size.
    SetType(type);
    SetText(text);
}

std::int32_t CTQMessage::ComputeSize(std::size_t textLength, std::int32_t type)
{
    // The size counts its own digits, which may add one more. With 8 text bytes and type 1, a is 9
    // and b becomes 10; that has two digits instead of one, so b ends as 11 = 8 + 1 + 2.
    const std::int64_t a = static_cast<std::int64_t>(textLength) + DecimalDigits(type);
    std::int64_t b = a + DecimalDigits(a);
    if (DecimalDigits(b) > DecimalDigits(a)) b += DecimalDigits(b) - DecimalDigits(a);
    return static_cast<std::int32_t>(b);
}

void CTQMessage::SetText(const CTQString& text)
{
    m_CMsg = text;
    m_iSize = ComputeSize(m_CMsg.GetLength(), m_iType);
}

void CTQMessage::SetType(std::int32_t type)
{
    // Leaves m_iSize alone; after a change to a type with more or fewer digits, SetText must run
    // again for the size to match.
    m_iType = type;
    m_byType = static_cast<std::uint8_t>(type);
}

void CTQMessage::WriteTo(IO::ITQOStream<char>* stream, Serialization::CTQSerializationContext*) const
{
    if (!stream) return;
    IO::TQWrite(stream, std::to_string(m_iSize));
    IO::TQWrite(stream, ";");
    IO::TQWrite(stream, std::to_string(m_iType));
    IO::TQWrite(stream, ";");
    IO::TQWrite(stream, m_CMsg.View());
    IO::TQWrite(stream, ";");
}

void CTQMessage::ReadFrom(IO::ITQIStream<char>* stream, Serialization::CTQSerializationContext*)
{
    m_iSize = ToInt(GetValue(stream));
    SetType(ToInt(GetValue(stream)));
    m_CMsg = GetValue(stream);
}

void CTQMessage::ReadCheckedFrom(IO::ITQIStream<char>* stream)
{
    bool terminated = false;
    const CTQString size = ReadField(stream, terminated);
    // A field cut short by the end of the stream skips the check and is converted as it stands.
    if (terminated && !IsSizeField(size)) ThrowMalformed("size", size);
    const CTQString type = ReadField(stream, terminated);
    if (terminated && !IsTypeField(type)) ThrowMalformed("type", type);
    m_iSize = ToInt(size);
    SetType(ToInt(type));
    m_CMsg = GetValue(stream);
}

CTQString CTQMessage::GetValue(IO::ITQIStream<char>* stream)
{
    bool terminated = false;
    return ReadField(stream, terminated);
}

CTQString CTQMessage::ReadField(IO::ITQIStream<char>* stream, bool& terminated)
{
    // The extra byte holds the terminator that the error text needs.
    char buffer[kMaxField + 1];
    std::size_t length = 0;
    terminated = false;
    while (stream) {
        char c = 0;
        if (stream->Read(&c, 1) != 1) break;
        // Tested before the length, so a field of exactly 255 bytes followed by ";" is accepted
        // and only a 256th byte throws.
        if (c == ';') {
            terminated = true;
            break;
        }
        if (length == kMaxField) {
            buffer[kMaxField] = '\0';
            throw Exceptions::CTQException(CTQString::Format("Buffer overflow at %s (%s:%d)! val: %s",
                                                             "GetValue", ".\\Data\\TQMessage", 144, buffer));
        }
        buffer[length++] = c;
    }
    return CTQString(buffer, length);
}

} // namespace Tolvark::Data

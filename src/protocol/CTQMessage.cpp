#include "protocol/CTQMessage.h"

#include "Data/Exceptions/CTQException.h"

#include "Data/TQFloatText.h"

#include <string>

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

} // namespace

CTQMessage::CTQMessage() = default;

CTQMessage::CTQMessage(const CTQString& text, std::int32_t type)
{
    SetType(type);
    SetText(text);
}

std::int32_t CTQMessage::ComputeSize(std::size_t textLength, std::int32_t type)
{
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

CTQString CTQMessage::GetValue(IO::ITQIStream<char>* stream)
{
    char buffer[kMaxField + 1];
    std::size_t length = 0;
    while (stream) {
        char c = 0;
        if (stream->Read(&c, 1) != 1) break;
        if (c == ';') break;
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

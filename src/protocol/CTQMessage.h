#pragma once
// One token of the command protocol: a size, a type number and a text, written as
// "size;type;text;". The player reads commands and writes answers in this form.
#include "Data/CTQString.h"
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"

#include <cstdint>

namespace Tolvark::Data::Serialization {
class CTQSerializationContext;
}

namespace Tolvark::Data {

class CTQMessage {
public:
    enum Type : std::int32_t {
        TYPE_COMMAND = 1,
        TYPE_MESSAGE = 2,
        TYPE_ARGUMENT = 3,
        TYPE_LIST_ENTRY = 4,
        TYPE_LIST_END = 5,
    };

    // The longest field the reader accepts before its ";".
    static constexpr std::size_t kMaxField = 255;
    // The largest size a token can have: 255 text bytes, one type digit and the three
    // digits of the size itself.
    static constexpr std::int32_t kMaxSize = static_cast<std::int32_t>(kMaxField) + 1 + 3;

    CTQMessage();
    CTQMessage(const CTQString& text, std::int32_t type);
    virtual ~CTQMessage() = default;

    // Stores the text and recomputes the size from the current type.
    void SetText(const CTQString& text);
    void SetType(std::int32_t type);

    const CTQString& GetText() const { return m_CMsg; }
    std::int32_t GetSize() const { return m_iSize; }
    std::int32_t GetType() const { return m_iType; }
    std::uint8_t GetTypeCopy() const { return m_byType; }

    // The context is accepted for the serialisation interface; tokens encode themselves.
    void WriteTo(IO::ITQOStream<char>* stream,
                 Serialization::CTQSerializationContext* context = nullptr) const;
    void ReadFrom(IO::ITQIStream<char>* stream, Serialization::CTQSerializationContext* context = nullptr);
    // Reads like ReadFrom, but throws as soon as a field shows that the bytes cannot be a
    // token: a size that is not a number of digits up to kMaxSize (NUL bytes and white
    // space may stand before it, as in the editor's scripts), or a type that is not one
    // digit. A stream that ends inside the token completes it as ReadFrom does. For a peer
    // that may send anything, so that garbage is refused instead of run as commands.
    void ReadCheckedFrom(IO::ITQIStream<char>* stream);

    // Reads bytes up to the next ";" (consumed, not returned). Throws when more than
    // kMaxField bytes stand before it; the end of the stream ends the field early.
    static CTQString GetValue(IO::ITQIStream<char>* stream);

    // The size field for a text of this length and a type: the byte count of the three
    // fields without their separators, the size's own digits included.
    static std::int32_t ComputeSize(std::size_t textLength, std::int32_t type);

private:
    // GetValue; `terminated` tells whether the field ended with its ";".
    static CTQString ReadField(IO::ITQIStream<char>* stream, bool& terminated);

    CTQString m_CMsg;
    std::int32_t m_iSize = 0;
    std::int32_t m_iType = TYPE_MESSAGE;
    std::uint8_t m_byType = TYPE_MESSAGE;
};

} // namespace Tolvark::Data

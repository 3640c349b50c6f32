/*
 * Holds the encoders of the text and binary formats and hands them to new contexts. The
 * constructor registers them under a kind name; CreateContext copies those of the requested kind
 * into a context, which later picks one by member type name. Text values are closed by ';', which
 * GetValue looks for on reading, while binary values are raw bytes whose length comes from the
 * member type. Neither format stores names or types, so values must be read in the order they were
 * written.
 */
#include "Data/Serialization/CTQContextManager.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/TQFloatText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace Tolvark::Data::Serialization {

using Info = CTQSerializationSchema::_sObjInfo;

namespace {

// The source name the overflow message quotes, as the handler module reports it.
constexpr const char* kHandlerModule = "TQSerializationHandlers.cpp";
constexpr int kGetValueLine = 90;

void WriteText(IO::ITQOStream<char>* stream, const std::string& text)
{
    IO::TQWrite(stream, text);
    IO::TQWrite(stream, ";");
}

// Char types are written as numbers too: a signed char of 65 becomes "65;".
template <class T> void WriteInteger(Info& info, IO::ITQOStream<char>* stream)
{
    const T value = *info.Member<T>();
    if constexpr (std::is_signed_v<T>)
        WriteText(stream, std::to_string(static_cast<long long>(value)));
    else
        WriteText(stream, std::to_string(static_cast<unsigned long long>(value)));
}

template <class T> void WriteReal(Info& info, IO::ITQOStream<char>* stream)
{
    WriteText(stream, TQGcvt(static_cast<double>(*info.Member<T>()), 12));
}

void WriteString(Info& info, IO::ITQOStream<char>* stream)
{
    WriteText(stream, info.Member<CTQString>()->Str());
}

// Integer readers: the narrow types keep the low bits of the runtime's parse.
template <class T> void ReadInteger(Info& info, IO::ITQIStream<char>* stream)
{
    const char* text = GetValue(stream);
    // Unsigned int takes the 64-bit parse and keeps its low 32 bits. Smaller types are cut the
    // same way: a parse of 300 stored in an unsigned char leaves 300 - 256 = 44.
    if constexpr (sizeof(T) == 8)
        *info.Member<T>() = static_cast<T>(TQAtoi64(text));
    else if constexpr (std::is_same_v<T, unsigned int>)
        *info.Member<T>() = static_cast<T>(static_cast<std::uint64_t>(TQAtoi64(text)));
    else
        *info.Member<T>() = static_cast<T>(static_cast<std::uint32_t>(TQAtol(text)));
}

template <class T> void ReadReal(Info& info, IO::ITQIStream<char>* stream)
{
    *info.Member<T>() = static_cast<T>(TQAtof(GetValue(stream)));
}

void ReadString(Info& info, IO::ITQIStream<char>* stream)
{
    *info.Member<CTQString>() = GetValue(stream);
}

// Pairs with WriteReal<long double>: the type can be written as text, but reading it back throws.
void ReadLongDouble(Info&, IO::ITQIStream<char>*)
{
    throw Exceptions::CTQException("TQFromString failed. Type is not supported!");
}

template <class T> void WriteRaw(Info& info, IO::ITQOStream<char>* stream)
{
    const T value = *info.Member<T>();
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    stream->Write(bytes, sizeof(T));
}

template <class T> void ReadRaw(Info& info, IO::ITQIStream<char>* stream)
{
    char bytes[sizeof(T)];
    std::int32_t got = 0;
    // Read may return fewer bytes than asked: a double arriving as 3 and 5 bytes takes two rounds,
    // the second starting at bytes + 3.
    while (got < static_cast<std::int32_t>(sizeof(T))) {
        const std::int32_t n = stream->Read(bytes + got, static_cast<std::int32_t>(sizeof(T)) - got);
        if (n <= 0) break;
        got += n;
    }
    // A truncated stream must not leave half a value behind.
    if (got != static_cast<std::int32_t>(sizeof(T)))
        throw Exceptions::CTQException(
            CTQString::Format("Could not deserialize object %s of type %s", info.name, info.typeName));
    // The member is written only here, so a failed read leaves it as it was.
    std::memcpy(info.Member<T>(), bytes, sizeof(T));
}

template <class T> _sSerializationHandlerInfo Handler(TQWriter writer, TQReader reader)
{
    return _sSerializationHandlerInfo{CTQString(TQMemberTypeName<T>::value), writer, reader};
}

} // namespace

const char* GetValue(IO::ITQIStream<char>* stream)
{
    thread_local char buffer[256];
    std::size_t length = 0;
    // The limit keeps the last byte for the terminator. The longest value is 254 characters, since
    // its ';' must be the 255th byte at the latest.
    while (length < 255) {
        char c = 0;
        // A null stream or the end of input closes the value as well, so the caller gets what was
        // collected, possibly an empty text.
        if (!stream || stream->Read(&c, 1) != 1) break;
        if (c == ';') {
            buffer[length] = '\0';
            return buffer;
        }
        buffer[length++] = c;
    }
    buffer[length] = '\0';
    if (length == 255)
        throw Exceptions::CTQException(CTQString::Format("Buffer overflow at %s (%s:%d)! val: %s", "GetValue",
                                                         kHandlerModule, kGetValueLine, buffer));
    return buffer;
}

CTQContextManager::CTQContextManager()
{
    const CTQString text("text");
    Register(text, Handler<signed char>(WriteInteger<signed char>, ReadInteger<signed char>));
    Register(text, Handler<short>(WriteInteger<short>, ReadInteger<short>));
    Register(text, Handler<int>(WriteInteger<int>, ReadInteger<int>));
    Register(text, Handler<std::int64_t>(WriteInteger<std::int64_t>, ReadInteger<std::int64_t>));
    Register(text, Handler<unsigned char>(WriteInteger<unsigned char>, ReadInteger<unsigned char>));
    Register(text, Handler<unsigned short>(WriteInteger<unsigned short>, ReadInteger<unsigned short>));
    Register(text, Handler<unsigned int>(WriteInteger<unsigned int>, ReadInteger<unsigned int>));
    Register(text, Handler<std::uint64_t>(WriteInteger<std::uint64_t>, ReadInteger<std::uint64_t>));
    Register(text, Handler<float>(WriteReal<float>, ReadReal<float>));
    Register(text, Handler<double>(WriteReal<double>, ReadReal<double>));
    Register(text, Handler<long double>(WriteReal<long double>, ReadLongDouble));
    Register(text, Handler<CTQString>(WriteString, ReadString));

    // Just these four types get raw encoders here; in a binary context any other plain member
    // makes Process throw unless Register adds a handler.
    const CTQString binary("binary");
    Register(binary, Handler<int>(WriteRaw<int>, ReadRaw<int>));
    Register(binary, Handler<short>(WriteRaw<short>, ReadRaw<short>));
    Register(binary, Handler<float>(WriteRaw<float>, ReadRaw<float>));
    Register(binary, Handler<double>(WriteRaw<double>, ReadRaw<double>));
}

// Handlers of one kind keep their order and CreateContext copies them in it, so a later one for
// the same type name replaces the earlier. Contexts already made are not changed.
void CTQContextManager::Register(const CTQString& kindName, const _sSerializationHandlerInfo& handler)
{
    if (!m_handlers.Contains(kindName)) m_handlers.Set(kindName, CTQArray<_sSerializationHandlerInfo>());
    m_handlers[kindName].Add(handler);
}

Common::CTQSmartPtr<CTQSerializationContext> CTQContextManager::CreateContext(const CTQString& kindName) const
{
    Common::CTQSmartPtr<CTQSerializationContext> context;
    if (kindName == "text")
        context.Reset(new CTQTextContext());
    else if (kindName == "binary")
        context.Reset(new CTQBinaryContext());
    else if (kindName == "compression")
        context.Reset(new CTQCompressionContext());
    else
        return context;
    // Looked up by the requested name, not the context's own: the context for "text" calls itself
    // "txt".
    if (const auto* handlers = m_handlers.Find(kindName))
        for (const auto& h : *handlers)
            context->AddHandler(h.typeName, h.writer, h.reader);
    return context;
}

} // namespace Tolvark::Data::Serialization

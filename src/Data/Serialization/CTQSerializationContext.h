#pragma once
// Decides how each member is encoded: an encoder is looked up by the member's type name;
// serializable members encode their own members with the same context.
#include "Data/CTQMap.h"
#include "Data/CTQString.h"
#include "Data/Serialization/CTQSerializationSchema.h"
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"

namespace Tolvark::Data::Serialization {

using TQWriter = void (*)(CTQSerializationSchema::_sObjInfo& info, IO::ITQOStream<char>* stream);
using TQReader = void (*)(CTQSerializationSchema::_sObjInfo& info, IO::ITQIStream<char>* stream);

class CTQSerializationContext {
public:
    explicit CTQSerializationContext(const char* kindName) : m_kindName(kindName) {}
    virtual ~CTQSerializationContext() = default;

    // Encodes (reading false) or decodes (reading true) one member with the stream last set.
    virtual void Process(CTQSerializationSchema::_sObjInfo& info, bool reading);

    void SetOutputStream(IO::ITQOStream<char>* stream) { m_pOutput = stream; }
    void SetInputStream(IO::ITQIStream<char>* stream) { m_pInput = stream; }
    IO::ITQOStream<char>* GetOutputStream() const { return m_pOutput; }
    IO::ITQIStream<char>* GetInputStream() const { return m_pInput; }

    void AddHandler(const CTQString& typeName, TQWriter writer, TQReader reader);
    const CTQString& GetKindName() const { return m_kindName; }
    int GetVersion() const { return m_iVersion; }
    void SetVersion(int version) { m_iVersion = version; }
    int GetPackingFlags() const { return m_iPackingFlags; }
    void SetPackingFlags(int flags) { m_iPackingFlags = flags; }

private:
    IO::ITQOStream<char>* m_pOutput = nullptr;
    IO::ITQIStream<char>* m_pInput = nullptr;
    CTQMap<CTQString, TQWriter> m_writers;
    CTQMap<CTQString, TQReader> m_readers;
    CTQString m_kindName;
    int m_iVersion = -1;
    int m_iPackingFlags = 0;
};

class CTQTextContext : public CTQSerializationContext {
public:
    CTQTextContext() : CTQSerializationContext("txt") {}
};

class CTQBinaryContext : public CTQSerializationContext {
public:
    CTQBinaryContext() : CTQSerializationContext("binary") {}
};

class CTQCompressionContext : public CTQSerializationContext {
public:
    CTQCompressionContext() : CTQSerializationContext("compression") {}
};

} // namespace Tolvark::Data::Serialization

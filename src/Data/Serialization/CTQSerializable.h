#pragma once
// An object that writes and reads its registered members, in ascending name order (letter
// case ignored), through a serialization context.
#include "Data/CTQMap.h"
#include "Data/Serialization/CTQSerializationSchema.h"
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"

#include <memory>

namespace Tolvark::Data::Serialization {

class CTQSerializationContext;

class CTQSerializable {
public:
    virtual ~CTQSerializable() = default;
    virtual void Serialize(IO::ITQOStream<char>* stream, CTQSerializationContext* context);
    virtual void Deserialize(IO::ITQIStream<char>* stream, CTQSerializationContext* context);

protected:
    // Registers a member; a later registration under the same name replaces the earlier.
    template <class T> void AddMember(const char* name, const T* member)
    {
        m_members.Set(CTQString(name), std::make_shared<CTQSerializationSchema::_sObjInfo>(
                                           CTQSerializationSchema::Describe(name, member)));
    }

private:
    CTQMap<CTQString, std::shared_ptr<CTQSerializationSchema::_sObjInfo>> m_members;
};

} // namespace Tolvark::Data::Serialization

/*
 * Encodes or decodes one member at a time. A handler registered for the member's type name goes
 * first; without one, a member that points to a serializable object handles its own members,
 * calling back into the same context.
 */
#include "Data/Serialization/CTQSerializationContext.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/Serialization/CTQSerializable.h"

namespace Tolvark::Data::Serialization {

namespace {
bool IsSerializableMember(const CTQSerializationSchema::_sObjInfo& info)
{
    return info.typeName == TQMemberTypeName<CTQSerializable*>::value;
}
} // namespace

void CTQSerializationContext::AddHandler(const CTQString& typeName, TQWriter writer, TQReader reader)
{
    m_writers.Set(typeName, writer);
    m_readers.Set(typeName, reader);
}

void CTQSerializationContext::Process(CTQSerializationSchema::_sObjInfo& info, bool reading)
{
    if (!reading) {
        // Found but null counts as absent, so a type registered without a writer falls through to
        // the checks below.
        if (const TQWriter* writer = m_writers.Find(info.typeName); writer && *writer) {
            (*writer)(info, m_pOutput);
            return;
        }
    } else if (const TQReader* reader = m_readers.Find(info.typeName); reader && *reader) {
        (*reader)(info, m_pInput);
        return;
    }
    if (IsSerializableMember(info)) {
        CTQSerializable* member = *info.Member<CTQSerializable*>();
        // Reading fills the object already there and creates none here, so a null pointer ends in
        // the exception below, as it does when writing.
        if (member) {
            if (reading)
                member->Deserialize(m_pInput, this);
            else
                member->Serialize(m_pOutput, this);
            return;
        }
    }
    throw Exceptions::CTQException(CTQString::Format(reading ? "Could not deserialize object %s of type %s"
                                                             : "Could not serialize object %s of type %s",
                                                     info.name, info.typeName));
}

} // namespace Tolvark::Data::Serialization

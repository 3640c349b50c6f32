/*
 * Writes and reads members by walking the same sorted map, so both sides must register the same
 * names and types for a stream to match.
 */
#include "Data/Serialization/CTQSerializable.h"

#include "Data/Serialization/CTQSerializationContext.h"

namespace Tolvark::Data::Serialization {

void CTQSerializable::Serialize(IO::ITQOStream<char>* stream, CTQSerializationContext* context)
{
    // Process uses the stream last set, so this comes first.
    context->SetOutputStream(stream);
    for (auto& [name, info] : m_members)
        context->Process(*info, false);
}

void CTQSerializable::Deserialize(IO::ITQIStream<char>* stream, CTQSerializationContext* context)
{
    context->SetInputStream(stream);
    for (auto& [name, info] : m_members)
        context->Process(*info, true);
}

} // namespace Tolvark::Data::Serialization

#pragma once
// Makes serialization contexts by kind name ("text", "binary", "compression") and fills
// them with the encoders registered for that name.
#include "Data/CTQArray.h"
#include "Data/CTQMap.h"
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "Data/Serialization/CTQSerializationContext.h"

namespace Tolvark::Data::Serialization {

struct _sSerializationHandlerInfo {
    CTQString typeName;
    TQWriter writer = nullptr;
    TQReader reader = nullptr;
};

class CTQContextManager : public Common::CTQSingleton<CTQContextManager, 0> {
public:
    CTQContextManager();

    // An empty pointer for an unknown kind name.
    Common::CTQSmartPtr<CTQSerializationContext> CreateContext(const CTQString& kindName) const;
    void Register(const CTQString& kindName, const _sSerializationHandlerInfo& handler);

private:
    CTQMap<CTQString, CTQArray<_sSerializationHandlerInfo>> m_handlers;
};

// Reads one ";"-terminated value into a per-thread buffer of 256 bytes; throws when 255
// bytes arrive without ";". The text stays valid until the next call on the same thread.
const char* GetValue(IO::ITQIStream<char>* stream);

} // namespace Tolvark::Data::Serialization

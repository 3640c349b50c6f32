#pragma once
// Key frames keep the values they were made with: after a controller is attached anew to a
// parameter of another type, older key frames hold values of another class. The
// interpolators check the class before reading a value as that class.
#include "Data/CTQType.h"
#include "Data/IObject.h"

namespace Tolvark::DemoSys {

// True when value was made as value class V (key frame values come from this module's
// creators, so the descriptor is the very instance).
template <class V> bool TQIsValueOf(const Data::IObject* value)
{
    return value->GetType() == Data::CTQType<V>::Instance();
}

} // namespace Tolvark::DemoSys

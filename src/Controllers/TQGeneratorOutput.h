#pragma once
// The output step of the generator controllers (sine and the noises): the raw value r
// becomes r * amplitude + minimum, converted to the parameter's type, written into the
// parameter and notified.
#include "Data/CTQArray.h"
#include "Data/IType.h"

namespace Tolvark::DemoSys {

class CTQParam;

// Writes value (already scaled) into the parameter's stored value and notifies.
using TQOutputStep = void (*)(CTQParam* param, float value);

// Fills types with the generators' supported types: int, unsigned int, float.
void TQAddGeneratorTypes(Data::CTQArray<Data::IType*>& types);
// The step for the index of the matched supported type (see TQAddGeneratorTypes); null for
// -1 (no match).
TQOutputStep TQSelectOutputStep(int typeIndex);

} // namespace Tolvark::DemoSys

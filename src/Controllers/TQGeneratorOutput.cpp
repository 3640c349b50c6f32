/*
 * Writes an already scaled value into an int, unsigned int or float parameter and notifies it. The
 * type list and the switch that selects the write function share one order, so the index of the
 * matched type leads to the function casting to the right class.
 */
#include "Controllers/TQGeneratorOutput.h"

#include "Controllers/TQControllerMath.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQParam.h"

namespace Tolvark::DemoSys {

namespace {

// The parameter's value class is known from the type match made when attaching.
void WriteInt(CTQParam* param, float value)
{
    static_cast<Data::CTQInt*>(param->GetObj())->Set(TQTruncToInt32(value));
    param->Notify();
}

void WriteUInt(CTQParam* param, float value)
{
    // Wraps where WriteInt clamps: 4294967296 is stored as 0, while WriteInt turns it into
    // 2147483647.
    static_cast<Data::CTQUInt*>(param->GetObj())->Set(TQTruncToUInt32Mod(value));
    param->Notify();
}

void WriteFloat(CTQParam* param, float value)
{
    static_cast<Data::CTQFloat*>(param->GetObj())->Set(value);
    param->Notify();
}

} // namespace

void TQAddGeneratorTypes(Data::CTQArray<Data::IType*>& types)
{
    types.Add(Data::CTQType<Data::CTQInt>::Instance());
    types.Add(Data::CTQType<Data::CTQUInt>::Instance());
    types.Add(Data::CTQType<Data::CTQFloat>::Instance());
}

TQOutputStep TQSelectOutputStep(int typeIndex)
{
    switch (typeIndex) {
    case 0:
        return &WriteInt;
    case 1:
        return &WriteUInt;
    case 2:
        return &WriteFloat;
    default:
        return nullptr;
    }
}

} // namespace Tolvark::DemoSys

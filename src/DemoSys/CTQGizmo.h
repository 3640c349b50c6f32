#pragma once
// A named parameter group: a block of member parameters that is itself a parameter (whose
// value is the group's valueless value part). Groups may nest.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQParamBlock.h"

namespace Tolvark::DemoSys {

class CTQGizmo : public CTQParamBlock, public Data::CTQObject<Data::_, CTQGizmo>, public CTQParam {
public:
    explicit CTQGizmo(const char* name);
};

} // namespace Tolvark::DemoSys

namespace Tolvark::Data {
template <> struct TQTypeName<CTQObject<_, DemoSys::CTQGizmo>> {
    static constexpr const char* value =
        "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>";
};
} // namespace Tolvark::Data

#pragma once
// What the modifier tests without a device share: setting a parameter as the editor does, and
// the rows and type names of the parameter description the editor lists.
#include "Data/CTQString.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IEntity.h"
#include "DemoSys/TQDescribeParams.h"

#include <string>

namespace pallomir::test {

inline void SetParam(Tolvark::DemoSys::IEntity& entity, const char* name, const char* value)
{
    Tolvark::DemoSys::CTQParam* param = entity.GetAnimatable()->GetParamByName(name);
    param->GetObj()->FromString(value);
    param->Notify();
}

inline std::string Listing(Tolvark::DemoSys::IEntity& entity)
{
    Tolvark::Data::CTQString out;
    Tolvark::DemoSys::DescribeParams(entity.GetAnimatable()->GetParamBlock(), out);
    return out.Str();
}

// One row of the editor's parameter description.
inline std::string Row(const char* name, const char* type, const char* value, const char* range)
{
    return std::string(name) + ";" + type + ";" + value + ";FIXEDSET;" + range + ";";
}

inline constexpr const char* kGroup =
    "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>";
inline constexpr const char* kFloat = "class Tolvark::Data::CTQObject<float,float>";
inline constexpr const char* kBool = "class Tolvark::Data::CTQObject<bool,bool>";
inline constexpr const char* kInt = "class Tolvark::Data::CTQObject<int,int>";
inline constexpr const char* kFloatRange = "[-3.402823e+38,3.402823e+38]";
inline constexpr const char* kIntRange = "[-2147483648,2147483647]";

} // namespace pallomir::test

/*
 * Writes parameters as text by appending to the caller's string, so several blocks can be gathered
 * in one. The walk is depth first: an entry that is itself a block gets its own line and then its
 * members, to any depth. No line break is added; each field just ends with a semicolon.
 */
#include "DemoSys/TQDescribeParams.h"

#include "Data/IType.h"
#include "DemoSys/CTQParamBlock.h"
#include "DemoSys/CTQParamContainer.h"

namespace Tolvark::DemoSys {

void DescribeParam(const CTQParam& param, Data::CTQString& out)
{
    const Data::IObject* object = param.GetObj();
    const Data::IType* type = object->GetType();
    const char* name = object->GetName();
    out += name ? name : "";
    out += ";";
    out += type->GetName();
    out += ";";
    // Copy at once: the text may live in a buffer shared by the class.
    out += Data::CTQString(object->ToString());
    out += object->IsFixedSet() ? ";FIXEDSET;" : ";NONFIXEDSET;";
    // A container has no range to report, so the last field is a fixed marker and the number of
    // fields stays the same.
    if (type->IsSameType(*Data::CTQType<Data::CTQParamContainer>::Instance())) {
        out += "<N/A>;";
    } else {
        out += Data::CTQString(object->GetRange());
        out += ";";
    }
}

void DescribeParams(const CTQParamBlock& block, Data::CTQString& out)
{
    for (unsigned i = 0; i < block.GetCount(); ++i) {
        const CTQParam* param = block.GetAt(i);
        DescribeParam(*param, out);
        if (const auto* group = dynamic_cast<const CTQParamBlock*>(param)) DescribeParams(*group, out);
    }
}

} // namespace Tolvark::DemoSys

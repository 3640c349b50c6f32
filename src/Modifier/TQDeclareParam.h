#pragma once
// Declares one parameter of a modifier in a group, with an optional change handler and
// range text, as the part modifiers list theirs.
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"

template <class T>
void TQDeclareParam(Tolvark::DemoSys::CTQGizmo* group, T* owner, Tolvark::Data::IObject* value,
                    const char* name, void (T::*handler)(), const char* range = nullptr)
{
    using Tolvark::DemoSys::CTQParam;
    Tolvark::Data::IMethodPtr* onChange = handler ? Tolvark::DemoSys::TQOnChange(owner, handler) : nullptr;
    if (range)
        group->Add(onChange ? new CTQParam(value, name, onChange, range) : new CTQParam(value, name, range));
    else
        group->Add(onChange ? new CTQParam(value, name, onChange) : new CTQParam(value, name));
}

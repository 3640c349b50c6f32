#pragma once
// The parameter side of an entity. The order of the virtual operations is part of the
// binary interface shared with plug-ins: do not reorder.
#include "Data/CTQString.h"

namespace Tolvark::DemoSys {

class CTQParam;
class CTQParamBlock;

class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    virtual CTQParamBlock& GetParamBlock() = 0;
    virtual CTQParam* GetParam(unsigned index) = 0;
    // Throws when no parameter of that name exists.
    virtual CTQParam* GetParamByName(const Data::CTQString& name) = 0;
    // Reserved; every class answers true.
    virtual bool AcceptsAnimator(void* animator) = 0;
};

} // namespace Tolvark::DemoSys

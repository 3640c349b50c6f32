#pragma once
// The ordered parameters of an entity (or of a group); owns them. Declaration order is
// the order of lookups and descriptions.
#include "Data/CTQArray.h"
#include "Data/CTQString.h"
#include "DemoSys/CTQParam.h"

namespace Tolvark::DemoSys {

class CTQParamBlock {
public:
    CTQParamBlock() = default;
    CTQParamBlock(const CTQParamBlock&) = delete;
    CTQParamBlock& operator=(const CTQParamBlock&) = delete;
    virtual ~CTQParamBlock();

    // Takes ownership; returns the parameter for chaining declarations.
    CTQParam* Add(CTQParam* param);
    // Deletes every parameter (a group whose members depend on a loaded file is refilled).
    void Clear();
    unsigned GetCount() const { return m_params.Size(); }
    CTQParam* GetAt(unsigned index) const { return m_params[index]; }

    // Depth first in declaration order; the first match wins. Looks into groups and, one
    // level deep, into parameter containers.
    CTQParam* GetByName(const Data::CTQString& name, bool throwIfMissing) const;

private:
    Data::CTQArray<CTQParam*> m_params;
};

} // namespace Tolvark::DemoSys

#pragma once
// A modifier: an entity with typed input slots and published output data. The order of the
// virtual operations continues IEntity's and is part of the binary interface shared with
// plug-ins: do not reorder.
#include "Data/CTQArray.h"
#include "DemoSys/IEntity.h"
#include "DemoSys/IModifierData.h"

namespace Tolvark::DemoSys {

class IModifier : public virtual IEntity {
public:
    virtual Data::CTQArray<IModifierDataType*>& GetInputTypes() = 0;
    virtual bool AcceptsInputType(IModifierDataType* type) = 0;
    virtual bool AcceptsInputTypeName(const Data::CTQString& name) = 0;
    virtual unsigned GetInputCount() = 0;
    virtual IModifierDataType* GetInputType(unsigned slot) = 0;
    virtual IModifierData* GetInput(unsigned slot) = 0;
    virtual void SetInput(unsigned slot, IModifierData* data) = 0;
    virtual void ClearInput(unsigned slot) = 0;
    virtual unsigned GetOutputCount() = 0;
    virtual IModifierData* GetOutput(unsigned slot) = 0;
};

} // namespace Tolvark::DemoSys

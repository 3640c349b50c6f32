#pragma once
// A controller: an entity that drives one parameter of another entity. The order of the
// virtual operations continues IEntity's and is part of the binary interface shared with
// plug-ins: do not reorder.
#include "Data/CTQArray.h"
#include "Data/IObject.h"
#include "Data/IType.h"
#include "DemoSys/IEntity.h"

namespace Tolvark::DemoSys {

class CTQKeyFrameable;
class CTQParam;

class IController : public virtual IEntity {
public:
    // The value types the controller can drive, in its preferred order.
    virtual Data::CTQArray<Data::IType*>& GetSupportedTypes() = 0;
    virtual void Attach(CTQParam* param) = 0;
    // The attached parameter's value object, or null when not attached.
    virtual Data::IObject* GetControlledObject() = 0;
    virtual bool IsKeyFrameable() = 0;
    virtual CTQKeyFrameable* GetKeyFrameable() = 0;
};

} // namespace Tolvark::DemoSys

#pragma once
// The root interface of every entity (modifiers and controllers). The order of the virtual
// operations is part of the binary interface shared with plug-ins: do not reorder.
#include "Data/CTQString.h"

namespace Tolvark::DemoSys {

class IAnimatable;
class IDemoHost;

class IEntity {
public:
    virtual ~IEntity() = default;
    // One frame of work at the demo time in milliseconds; the result is not used.
    virtual bool Update(const int* timeMs) = 0;
    // Fixed per class; the name under which the entity's factory is registered.
    virtual const Data::CTQString& GetTypeName() const = 0;
    virtual const Data::CTQString& GetName() const = 0;
    virtual void SetName(const Data::CTQString& name) = 0;
    // The parameter side of the entity, or null when it has no parameters.
    virtual IAnimatable* GetAnimatable() = 0;
    virtual bool IsAnimatable() = 0;
    virtual bool IsModifier() const = 0;
    virtual bool IsController() const = 0;
    // Hands the entity back to the factory that made it.
    virtual void Destroy() = 0;
    // Called once right after creation, before anything else.
    virtual void SetOwner(IDemoHost* host) = 0;
};

} // namespace Tolvark::DemoSys

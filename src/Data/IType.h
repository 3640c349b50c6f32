#pragma once
#include <typeinfo>

namespace Tolvark::Data {

class IObject;

// Descriptor of a value class. Identity is the type name text, so a descriptor made in
// a plug-in module matches the player's descriptor of the same class.
class IType {
public:
    virtual ~IType() = default;
    virtual const char* GetName() const = 0;
    virtual const char* GetFullName() const = 0;
    virtual bool IsSameType(const IType& other) const = 0;
    // A new object of the value class with its default value, owned by the caller.
    virtual IObject* CreateObject() const = 0;
    virtual const std::type_info& GetTypeInfo() const = 0;
    virtual IType* Clone() const = 0;
};

} // namespace Tolvark::Data

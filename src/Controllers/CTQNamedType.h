#pragma once
// A value type known to the controllers only by its type-name text (the engine's render
// target reference). It matches the real descriptor of that class, which is compared by
// name, and cannot make objects itself.
#include "Data/IType.h"

#include <cstring>
#include <typeinfo>

namespace Tolvark::DemoSys {

class CTQNamedType : public Data::IType {
public:
    explicit CTQNamedType(const char* name) : m_name(name) {}
    const char* GetName() const override { return m_name; }
    const char* GetFullName() const override { return m_name; }
    bool IsSameType(const IType& other) const override { return std::strcmp(m_name, other.GetName()) == 0; }
    Data::IObject* CreateObject() const override { return nullptr; }
    const std::type_info& GetTypeInfo() const override { return typeid(void); }
    IType* Clone() const override { return new CTQNamedType(m_name); }

private:
    const char* m_name;
};

} // namespace Tolvark::DemoSys

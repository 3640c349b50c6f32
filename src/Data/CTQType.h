#pragma once
#include "Data/IType.h"

#include <cstring>
#include <typeinfo>

namespace Tolvark::Data {

// The type-name text of a value class; each value class specialises it.
template <class X> struct TQTypeName;

// Descriptor of value class X: one static instance per class, made on first use.
template <class X> class CTQType : public IType {
public:
    static CTQType* Instance()
    {
        static CTQType instance;
        return &instance;
    }
    const char* GetName() const override { return TQTypeName<X>::value; }
    const char* GetFullName() const override { return TQTypeName<X>::value; }
    bool IsSameType(const IType& other) const override
    {
        return std::strcmp(GetName(), other.GetName()) == 0;
    }
    IObject* CreateObject() const override { return new X(); }
    const std::type_info& GetTypeInfo() const override { return typeid(X); }
    IType* Clone() const override { return new CTQType(); }
};

} // namespace Tolvark::Data

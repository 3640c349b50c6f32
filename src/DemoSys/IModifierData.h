#pragma once
// Data objects that travel between modifier slots, and their types. Types compare by name
// ("class " and the payload's qualified name). The order of the virtual operations is part
// of the binary interface shared with plug-ins: do not reorder.
#include "Data/CTQString.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace Tolvark::DemoSys {

class IAnimatable;
class IModifier;

class IModifierDataType {
public:
    virtual ~IModifierDataType() = default;
    virtual const Data::CTQString& GetName() const = 0;
    virtual const Data::CTQString& GetFullName() const = 0;
};

class IModifierData {
public:
    virtual ~IModifierData() = default;
    // A static instance per class; never freed by the caller.
    virtual IModifierDataType* GetType() = 0;
    virtual IAnimatable* GetAnimatable() { return nullptr; }
    virtual bool IsAnimatable() { return GetAnimatable() != nullptr; }
    virtual const Data::CTQString& GetDescription()
    {
        static const Data::CTQString empty;
        return empty;
    }

    // The modifier that publishes this object; null until set.
    IModifier* m_pCOwner = nullptr;
};

// "class " followed by the qualified name of X.
template <class X> Data::CTQString TQModifierDataTypeName()
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(X).name(), nullptr, nullptr, &status), std::free);
    return Data::CTQString(std::string("class ") +
                           (status == 0 && demangled ? demangled.get() : typeid(X).name()));
}

template <class X> class CTQModifierDataType : public IModifierDataType {
public:
    CTQModifierDataType() : m_CName(TQModifierDataTypeName<X>()) {}
    const Data::CTQString& GetName() const override { return m_CName; }
    const Data::CTQString& GetFullName() const override { return m_CName; }

    static CTQModifierDataType* Instance()
    {
        static CTQModifierDataType instance;
        return &instance;
    }

private:
    Data::CTQString m_CName;
};

// A data object carrying payload class X.
template <class X> class CTQModifierData : public IModifierData {
public:
    IModifierDataType* GetType() override { return CTQModifierDataType<X>::Instance(); }
};

} // namespace Tolvark::DemoSys

#pragma once
// CTQObject<T,U>: a value class storing T, named by U. This header holds the valueless
// instance CTQObject<_,_> that strings and groups build on; the scalar instances are
// declared in Data/TQValueTypes.h.
#include "Data/CTQObjectBase.h"

namespace Tolvark::Data {

template <class T, class U> class CTQObject;

template <class X> struct TQTypeName;

// Valueless object: prints "<N/A>", cannot be set from text, equal to any object of its type.
template <> class CTQObject<_, _> : public CTQObjectBase {
public:
    IType* GetType() const override;
    const char* ToString() const override { return "<N/A>"; }
    void FromString(const char* text) override;
    void Assign(const IObject&) override {}
    bool Equals(const IObject& other) const override;
    bool IsNumeric() const override { return false; }
    CTQAny ToAny() const override;
    IObject* Clone() const override;
};

template <> struct TQTypeName<CTQObject<_, _>> {
    static constexpr const char* value =
        "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,struct Tolvark::Data::_>";
};

} // namespace Tolvark::Data

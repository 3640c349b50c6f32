#pragma once
#include "Data/CTQString.h"
#include "Data/CTQType.h"

namespace Tolvark::Data {

// A string that the editor presents in its own way; otherwise a CTQString.
class CTQNumericString : public CTQString {
public:
    using CTQString::CTQString;
    CTQNumericString() = default;
    CTQNumericString& operator=(const char* text)
    {
        CTQString::operator=(text);
        return *this;
    }
    IType* GetType() const override { return CTQType<CTQNumericString>::Instance(); }
    IObject* Clone() const override { return new CTQNumericString(c_str()); }
};

template <> struct TQTypeName<CTQNumericString> {
    static constexpr const char* value = "class Tolvark::Data::CTQNumericString";
};

} // namespace Tolvark::Data

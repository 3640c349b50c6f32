#pragma once
#include "Data/CTQString.h"
#include "Data/CTQType.h"

namespace Tolvark::Data {

// A string that the editor presents in its own way; otherwise a CTQString.
class CTQEditableString : public CTQString {
public:
    using CTQString::CTQString;
    CTQEditableString() = default;
    CTQEditableString& operator=(const char* text)
    {
        CTQString::operator=(text);
        return *this;
    }
    IType* GetType() const override { return CTQType<CTQEditableString>::Instance(); }
    IObject* Clone() const override { return new CTQEditableString(c_str()); }
};

template <> struct TQTypeName<CTQEditableString> {
    static constexpr const char* value = "class Tolvark::Data::CTQEditableString";
};

} // namespace Tolvark::Data

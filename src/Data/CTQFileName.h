#pragma once
#include "Data/CTQString.h"
#include "Data/CTQType.h"

namespace Tolvark::Data {

// A string that the editor presents in its own way; otherwise a CTQString.
class CTQFileName : public CTQString {
public:
    using CTQString::CTQString;
    CTQFileName() = default;
    CTQFileName& operator=(const char* text)
    {
        CTQString::operator=(text);
        return *this;
    }
    IType* GetType() const override { return CTQType<CTQFileName>::Instance(); }
    IObject* Clone() const override { return new CTQFileName(c_str()); }
};

template <> struct TQTypeName<CTQFileName> {
    static constexpr const char* value = "class Tolvark::Data::CTQFileName";
};

} // namespace Tolvark::Data

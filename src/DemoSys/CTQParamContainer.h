#pragma once
// A value whose content is a list of further parameters; name lookups look inside it.
// The parameters belong to the entity that declared them.
#include "Data/CTQArray.h"
#include "Data/CTQObjectBase.h"
#include "Data/CTQString.h"
#include "Data/CTQType.h"

namespace Tolvark::DemoSys {
class CTQParam;
} // namespace Tolvark::DemoSys

namespace Tolvark::Data {

class CTQParamContainer : public CTQObjectBase {
public:
    CTQParamContainer() = default;
    CTQParamContainer(const CTQParamContainer& other);
    CTQParamContainer& operator=(const CTQParamContainer& other);

    void Add(DemoSys::CTQParam* param) { m_params.Add(param); }
    const CTQArray<DemoSys::CTQParam*>& GetParams() const { return m_params; }

    IType* GetType() const override;
    const char* ToString() const override { return "<N/A>"; }
    void FromString(const char* text) override;
    void Assign(const IObject& other) override;
    bool Equals(const IObject& other) const override;
    bool IsNumeric() const override { return false; }
    CTQAny ToAny() const override;
    IObject* Clone() const override { return new CTQParamContainer(*this); }
    // The description lines of the contained parameters.
    const char* GetRange() const override;
    void SetRange(const char* range) override;
    bool IsFixedSet() const override { return false; }

private:
    CTQArray<DemoSys::CTQParam*> m_params;
    mutable CTQString m_description;
    CTQString m_containerName;
};

template <> struct TQTypeName<CTQParamContainer> {
    static constexpr const char* value = "class Tolvark::Data::CTQParamContainer";
};

} // namespace Tolvark::Data

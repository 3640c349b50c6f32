#pragma once
// A parameter value naming a public render target. The text form is the name; the pointer
// is found by Resolve() from the public targets, so a reference set before its target
// exists binds once the target appears.
#include "Data/CTQString.h"
#include "Data/CTQType.h"
#include "Data/IObject.h"

#include <optional>
#include <string>

namespace quarn {
class RenderTarget;
} // namespace quarn

namespace quarn::Data {

class CTQRenderTargetRef : public Tolvark::Data::IObject {
public:
    CTQRenderTargetRef() = default;
    CTQRenderTargetRef(const CTQRenderTargetRef& other);
    CTQRenderTargetRef& operator=(const CTQRenderTargetRef& other);
    ~CTQRenderTargetRef() override = default;

    Tolvark::Data::IType* GetType() const override;
    const char* ToString() const override { return m_CTargetName.c_str(); }
    void FromString(const char* text) override { m_CTargetName = text; }
    void Assign(const Tolvark::Data::IObject& other) override;
    bool Equals(const Tolvark::Data::IObject& other) const override;
    bool IsNumeric() const override { return false; }
    Tolvark::Data::CTQAny ToAny() const override;
    Tolvark::Data::IObject* GetObject() override { return this; }
    const char* GetName() const override { return m_name ? m_name->c_str() : nullptr; }
    void SetName(const char* name) override;
    Tolvark::Data::IObject* Clone() const override { return new CTQRenderTargetRef(*this); }
    // The names of all public render targets in list order, joined with ",".
    const char* GetRange() const override;
    // Throws "Not supported!".
    void SetRange(const char* range) override;
    bool IsFixedSet() const override { return false; }

    // Looks the name up among the public render targets (letter case ignored) and keeps
    // the result, null when there is none.
    quarn::RenderTarget*& Resolve();
    quarn::RenderTarget* GetTarget() const { return m_pTarget; }
    const Tolvark::Data::CTQString& GetTargetName() const { return m_CTargetName; }
    void SetTargetName(const Tolvark::Data::CTQString& name) { m_CTargetName = name; }

private:
    quarn::RenderTarget* m_pTarget = nullptr;
    std::optional<std::string> m_name;
    Tolvark::Data::CTQString m_CTargetName;
};

} // namespace quarn::Data

namespace Tolvark::Data {
template <> struct TQTypeName<quarn::Data::CTQRenderTargetRef> {
    static constexpr const char* value = "class quarn::Data::CTQRenderTargetRef";
};
} // namespace Tolvark::Data

#pragma once
// The name, range text and fixed-set flag that every value class carries.
#include "Data/IObject.h"

#include <optional>
#include <string>

namespace Tolvark::Data {

class CTQObjectBase : public IObject {
public:
    IObject* GetObject() override { return this; }
    const char* GetName() const override { return m_name ? m_name->c_str() : nullptr; }
    void SetName(const char* name) override
    {
        m_name = name ? std::optional<std::string>(name) : std::nullopt;
    }
    const char* GetRange() const override { return m_range ? m_range->c_str() : DefaultRange(); }
    void SetRange(const char* range) override
    {
        m_range = range ? std::optional<std::string>(range) : std::nullopt;
    }
    bool IsFixedSet() const override { return m_fixedSet; }
    void SetFixedSet(bool fixed) { m_fixedSet = fixed; }

protected:
    CTQObjectBase() = default;
    // Copies carry the value only: name and range stay unset, as with Clone.
    CTQObjectBase(const CTQObjectBase&) : IObject() {}
    CTQObjectBase& operator=(const CTQObjectBase&) { return *this; }

    // The range text of the class when none was set.
    virtual const char* DefaultRange() const { return "<N/A>"; }

private:
    bool m_fixedSet = true;
    std::optional<std::string> m_name;
    std::optional<std::string> m_range;
};

} // namespace Tolvark::Data

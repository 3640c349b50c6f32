#pragma once
// "Example\Signal": a modifier that takes a signal on its one input slot and publishes its
// own on its one output, scaled by its "Gain" parameter.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"

namespace Example {

// The payload that travels between example modifiers.
struct Signal {};

class CSignalData : public Tolvark::DemoSys::CTQModifierData<Signal> {
public:
    const Tolvark::Data::CTQString& GetDescription() override;
    float m_fLevel = 0.0f;
};

} // namespace Example

class CExampleSignalModifier : public Tolvark::DemoSys::CTQModifier<CExampleSignalModifier>,
                               public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Example\\Signal";

    explicit CExampleSignalModifier(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

private:
    Tolvark::Data::CTQFloat m_CGain;
    Tolvark::Data::CTQBool m_CEnabled;
    Example::CSignalData m_COutput;
};

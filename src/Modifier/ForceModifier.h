#pragma once
// "PSys\Force": publishes a quarn::Force for the particle systems whose force slots take it.
// Every change writes the whole force, so a system always sees one consistent state.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/particles/Force.h"

class ForceModifier : public Tolvark::DemoSys::CTQModifier<ForceModifier>,
                      public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "PSys\\Force";

    explicit ForceModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool IsAnimatable() override { return true; }
    bool Update(const int*) override { return true; }

    const quarn::Force& GetForce() const { return m_force; }

private:
    void OnChange();

    quarn::Force m_force;
    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQBool m_CEnabled{true};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{0.0f};
    Tolvark::Data::CTQFloat m_CStrength{1.0f};
    Tolvark::Data::CTQEnum m_CType;
};

using ForceModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<ForceModifier>;

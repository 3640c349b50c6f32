#pragma once
// "PSys\Particle System (Sparks)": "Emission rate" sparks a second, each bursting from one
// point of the spawn box into "Number of Particles per spark" particles flying out in all
// directions and falling.
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CParticleSystemModifier.h"
#include "engine/particles/PSysSparks.h"

class CPSysSparksModifier : public CParticleSystemModifier<CPSysSparksModifier, quarn::PSysSparks> {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System (Sparks)";

    explicit CPSysSparksModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;

protected:
    void ApplyKind() override;

private:
    Tolvark::Data::CTQInt m_CPerSpark{20};
};

using CPSysSparksModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPSysSparksModifier>;

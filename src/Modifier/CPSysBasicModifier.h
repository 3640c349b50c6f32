#pragma once
// "PSys\Particle System (Basic)": a fountain of particles thrown along a random direction
// from the spawn direction box, scaled by "Spawn Direction", under "Gravity" (none at 0).
// "Render Position" marks the emitter with one point in the maximum colour.
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CParticleSystemModifier.h"
#include "engine/particles/PSysBasic.h"

class CPSysBasicModifier : public CParticleSystemModifier<CPSysBasicModifier, quarn::PSysBasic> {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System (Basic)";

    explicit CPSysBasicModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;

protected:
    void ApplyKind() override;

private:
    Tolvark::Data::CTQFloat m_CGravity{1.0f};
    Tolvark::Data::CTQBool m_CRenderPosition{false};
    Tolvark::Data::CTQFloat m_CSpawnSpeed{1.0f};
    Tolvark::Data::CTQFloat m_CDirX{0.0f}, m_CDirY{2.0f}, m_CDirZ{0.0f};
    Tolvark::Data::CTQFloat m_CRandX{0.5f}, m_CRandY{0.5f}, m_CRandZ{0.5f};
};

using CPSysBasicModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPSysBasicModifier>;

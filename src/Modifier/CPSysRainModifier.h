#pragma once
// "PSys\Particle System (Rain)": drops from a ring in the emission plane falling at the
// emission speed as tapered streaks onto the ground plane, where they leave splashes (drawn
// with the splash textures) that spread from the starting to the ending splash size.
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CParticleSystemModifier.h"
#include "engine/particles/PSysRain.h"

class CPSysRainModifier : public CParticleSystemModifier<CPSysRainModifier, quarn::PSysRain> {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System (Rain)";

    explicit CPSysRainModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;

protected:
    void ApplyKind() override;

private:
    Tolvark::Data::CTQFloat m_CWidthStart{0.02f}, m_CWidthEnd{0.05f};
    Tolvark::Data::CTQFloat m_CSpeed{10.0f};
    Tolvark::Data::CTQFloat m_CTrail{0.5f};
    Tolvark::Data::CTQFloat m_CRadiusFrom{0.0f}, m_CRadiusTo{10.0f};
    Tolvark::Data::CTQBool m_CSplash{true};
    Tolvark::Data::CTQFloat m_CEmissionHeight{10.0f}, m_CGroundHeight{0.0f};
    Tolvark::Data::CTQFileName m_CSplashMap, m_CSplashAlpha;
    Tolvark::Data::CTQFloat m_CSplashStart{1.0f}, m_CSplashEnd{8.0f};
    Tolvark::Data::CTQString m_CAppliedMap, m_CAppliedAlpha;
};

using CPSysRainModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPSysRainModifier>;

#pragma once
// "PSys\Particle System (Splash)": splashes born on a disc of "Emission Radius" around the
// spawn point in the plane at "Height of emission plane", lying flat; with fading/scaling
// out they grow from the particle size to "Ending splash size" while they fade away.
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CParticleSystemModifier.h"
#include "engine/particles/PSysSplash.h"

class CPSysSplashModifier : public CParticleSystemModifier<CPSysSplashModifier, quarn::PSysSplash> {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System (Splash)";

    explicit CPSysSplashModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;

protected:
    void ApplyKind() override;

private:
    Tolvark::Data::CTQFloat m_CEndSize{8.0f};
    Tolvark::Data::CTQBool m_CFadeScaleOut{true};
    Tolvark::Data::CTQFloat m_CRadius{5.0f};
    Tolvark::Data::CTQFloat m_CHeight{0.0f};
};

using CPSysSplashModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPSysSplashModifier>;

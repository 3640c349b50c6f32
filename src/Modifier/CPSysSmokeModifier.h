#pragma once
// "PSys\Particle System (Smoke)": smoke that drifts onto the points of one target set of a
// vertex-position file ("VPos Target Index"), the set placed by its position, rotation about
// its rotation centre and scale, swirled by "Turbulence" (with "Delta" its spatial
// frequency) and pulled at "Speed". A file that cannot be opened leaves the targets as they
// were; a damaged one is refused whole (and said so in the error log).
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CParticleSystemModifier.h"
#include "engine/particles/PSysSmoke.h"

class CPSysSmokeModifier : public CParticleSystemModifier<CPSysSmokeModifier, quarn::PSysSmoke> {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System (Smoke)";
    static constexpr const char* kVPosFilter = "Vpos Files (*.VPOS)|*.VPOS";

    explicit CPSysSmokeModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;

protected:
    void ApplyKind() override;

private:
    void OnFile();

    Tolvark::Data::CTQFileName m_CVPosFile;
    Tolvark::Data::CTQInt m_CTargetIndex{0};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{0.0f};
    Tolvark::Data::CTQFloat m_CRotX{0.0f}, m_CRotY{0.0f}, m_CRotZ{0.0f};
    Tolvark::Data::CTQFloat m_CCentreX{0.0f}, m_CCentreY{0.0f}, m_CCentreZ{0.0f};
    Tolvark::Data::CTQFloat m_CScaleX{1.0f}, m_CScaleY{1.0f}, m_CScaleZ{1.0f};
    Tolvark::Data::CTQBool m_CRenderTargets{false};
    Tolvark::Data::CTQFloat m_CTurbulence{0.5f}, m_CDelta{1.0f}, m_CSpeed{1.0f};
};

using CPSysSmokeModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPSysSmokeModifier>;

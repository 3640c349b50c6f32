/*
 * Declares the modifier that holds the editable values and copies them into the effect through
 * four private handlers, one per kind of change.
 */
#pragma once
// "Effects\Plasma": the render texture's picture drawn through a grid whose texture
// coordinates move: waves, twirl, spirals, sine, fish eye or water.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/EffectModifier.h"

namespace quarn {
// A forward declaration is enough, since only a reference to the effect appears here.
class Plasma;
}

class CPlasmaModifier : public quarn::EffectModifier<CPlasmaModifier> {
public:
    static constexpr const char* kTypeName = "Effects\\Plasma";

    explicit CPlasmaModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CPlasmaModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    // Returns the effect held by the base class, not a copy, so writes through it take effect
    // directly.
    quarn::Plasma& GetPlasma() const;

private:
    void OnBlending();
    void OnAddressing();
    void OnShape();
    void OnDimension();

    Tolvark::Data::CTQBool m_CAlphaEnable{true};
    // The enum members start without entries; the constructor fills them before any handler reads
    // a key.
    Tolvark::Data::CTQEnum m_CBlendOp, m_CSrcBlend, m_CDestBlend;
    Tolvark::Data::CTQEnum m_CAddressU, m_CAddressV;
    Tolvark::Data::CTQFloat m_CAmplitude{5.0f}, m_CFrequency{0.05f}, m_CPhase{0.0f};
    Tolvark::Data::CTQEnum m_CType;
    Tolvark::Data::CTQEnum m_CDimension;
    // Shown in its own group, but written together with the other shape settings.
    Tolvark::Data::CTQFloat m_CRadius{0.5f};
};

using CPlasmaModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CPlasmaModifier>;

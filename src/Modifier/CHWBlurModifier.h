#pragma once
// "Effects\Convolution Blur": the picture blurred by n horizontal and n vertical passes of
// four weighted taps (eight with the ps 2.0 programs) and blended onto the destination.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/EffectModifier.h"

namespace quarn {
class HWBlur;
}

class CHWBlurModifier : public quarn::EffectModifier<CHWBlurModifier> {
public:
    static constexpr const char* kTypeName = "Effects\\Convolution Blur";

    explicit CHWBlurModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CHWBlurModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    quarn::HWBlur& GetBlur() const;

protected:
    // The glare shares everything but its shader, its colour and its blend defaults.
    CHWBlurModifier(Tolvark::DemoSys::IEntityFactory* factory, bool glare);
    // Pushes every parameter into the engine at once.
    virtual void OnParams();

    Tolvark::Data::CTQInt m_CPasses{5};
    Tolvark::Data::CTQFloat m_CWeights[8] = {
        Tolvark::Data::CTQFloat(0.25f),  Tolvark::Data::CTQFloat(0.25f),  Tolvark::Data::CTQFloat(0.25f),
        Tolvark::Data::CTQFloat(0.25f),  Tolvark::Data::CTQFloat(0.125f), Tolvark::Data::CTQFloat(0.125f),
        Tolvark::Data::CTQFloat(0.125f), Tolvark::Data::CTQFloat(0.125f)};
    Tolvark::Data::CTQEnum m_CShader;
    Tolvark::Data::CTQBool m_CAlphaBlend{true};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
};

using CHWBlurModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CHWBlurModifier>;

#pragma once
// "Effects\Directional Blur": the render texture's picture smeared radially, horizontally or
// vertically by up to 200 fading copies.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/EffectModifier.h"

namespace quarn {
class Blur;
}

class CBlurModifier : public quarn::EffectModifier<CBlurModifier> {
public:
    static constexpr const char* kTypeName = "Effects\\Directional Blur";

    explicit CBlurModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CBlurModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    quarn::Blur& GetBlur() const;

protected:
    // The blur reads only a render texture: without one there is nothing to draw.
    void RenderEffect(float seconds) override;

private:
    void OnQuads();
    void OnBlend();

    Tolvark::Data::CTQEnum m_CType;
    Tolvark::Data::CTQInt m_CPasses{20};
    Tolvark::Data::CTQFloat m_CStep{0.008f};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
};

using CBlurModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CBlurModifier>;

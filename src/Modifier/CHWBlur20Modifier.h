#pragma once
// "Effects\Convolution Blur (ps 2.0)": the blur on an effect file with a horizontal, a
// vertical and a compositing technique. Without a file of its own it uses the player's
// built-in "Blur20.fx".
#include "Modifier/CEffectPostProcessingModifier.h"

namespace quarn {
class HWBlur20;
}

class CHWBlur20Modifier : public CEffectPostProcessingModifier {
public:
    static constexpr const char* kTypeName = "Effects\\Convolution Blur (ps 2.0)";
    static constexpr const char* kBuiltInEffect = "Blur20.fx";

    explicit CHWBlur20Modifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CHWBlur20Modifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    quarn::HWBlur20& GetBlur() const;

protected:
    void RenderEffect(float seconds) override;

private:
    void OnParams();

    Tolvark::Data::CTQInt m_CPasses{5};
    Tolvark::Data::CTQEnum m_CMode;
    Tolvark::Data::CTQBool m_CBlend{false};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
    bool m_bTriedBuiltIn = false;
};

using CHWBlur20ModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CHWBlur20Modifier>;

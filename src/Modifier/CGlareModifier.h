#pragma once
// "Effects\Glare": the convolution blur of what has been drawn so far, less a colour, added
// onto the picture, so that its bright parts glow. It works on the back buffer only.
#include "Data/Color.h"
#include "Modifier/CHWBlurModifier.h"

class CGlareModifier : public CHWBlurModifier {
public:
    static constexpr const char* kTypeName = "Effects\\Glare";
    static constexpr const char* kRefusal =
        "The Glare modifier does not work on rendertextures but the backbuffer. Create a glare modifier and "
        "place it in the timeline down to what level you whish to glare your complexes.";

    explicit CGlareModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CGlareModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    // Shows the refusal in a message box; the slot stays empty.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;

protected:
    void OnParams() override;

private:
    Tolvark::Data::CTQFloat m_CIntensity{0.8f};
    Tolvark::Data::CTQFloat m_CSpreadX{0.0f}, m_CSpreadY{0.0f};
    quarn::Color m_CSubtract{0, 0, 0, 0};
};

using CGlareModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CGlareModifier>;

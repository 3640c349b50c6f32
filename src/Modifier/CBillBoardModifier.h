#pragma once
// "Overlay": one picture drawn as a screen-aligned quad, positioned, scaled and rotated in
// units of the output size, tinted and blended. Every picture layer of a 2D demo is one of
// these. Its input slot takes another renderable modifier whose output target it shows.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/AbstractRenderableModifier.h"

#include <memory>

namespace quarn {
class Overlay;
}

class CBillBoardModifier : public quarn::AbstractRenderableModifier<CBillBoardModifier>,
                           public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Overlay";
    static constexpr const char* kImageFilter =
        "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp|TGA Files "
        "(*.tga)|*.tga|PNG Files (*.png)|*.png|All Files (*.*)|*.*";

    explicit CBillBoardModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CBillBoardModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    quarn::IEffect* GetEffect() override;
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;
    // Throws "Can't set a cube texture as billboard texture..." when the input's picture is
    // a cube texture; the slot then stays as it was.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    quarn::Overlay& GetOverlay() const { return *m_pOverlay; }
    quarn::IAbstractRenderableModifier* GetInputModifier() const { return m_pInput; }

private:
    void DeclareParams();
    void OnTexture();
    void ApplyAlphaMap();
    void OnGeometry();
    void OnAngle();
    void OnEnableAlpha();
    void OnColor();
    void OnAlpha();
    void OnBlend();
    void OnUV();
    void OnAddressMode();
    void OnHandleInput();
    void TellInput(bool handled);

    std::unique_ptr<quarn::Overlay> m_pOverlay;
    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQFileName m_CAlphaFileName;
    Tolvark::Data::CTQFloat m_CXPos{0.0f}, m_CYPos{0.0f};
    Tolvark::Data::CTQFloat m_CXScale{1.0f}, m_CYScale{1.0f};
    Tolvark::Data::CTQFloat m_CXScaleCenter{0.5f}, m_CYScaleCenter{0.5f};
    Tolvark::Data::CTQFloat m_CRotX{0.5f}, m_CRotY{0.5f};
    Tolvark::Data::CTQFloat m_CAngle{0.0f};
    Tolvark::Data::CTQBool m_CEnableAlpha{true};
    quarn::Color m_CColor{1, 1, 1, 1};
    Tolvark::Data::CTQFloat m_CAlpha{1.0f};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
    Tolvark::Data::CTQFloat m_CU{0.0f}, m_CV{0.0f}, m_CUVWidth{1.0f}, m_CUVHeight{1.0f};
    Tolvark::Data::CTQEnum m_CAddressU, m_CAddressV;
    Tolvark::Data::CTQBool m_CRotCenterIsScaleCenter{false};
    Tolvark::Data::CTQFloat m_CZoom{1.0f};
    Tolvark::Data::CTQBool m_CHandleInput{true};

    // The names last applied, so that an unchanged name costs nothing.
    Tolvark::Data::CTQString m_CDiffuseName;
    Tolvark::Data::CTQString m_CAppliedAlphaName;
    quarn::IAbstractRenderableModifier* m_pInput = nullptr;
};

using CBillBoardModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CBillBoardModifier>;

#pragma once
// "RenderTexture": draws its input (any renderable modifier) into a named render target
// instead of the screen. Consumers (effects, overlays) connected to it sample that target.
// It is a renderable modifier itself, whose output target is its own render target.
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/AbstractRenderableModifier.h"

#include <memory>

class CRenderTextureModifier : public quarn::AbstractRenderableModifier<CRenderTextureModifier>,
                               public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "RenderTexture";

    explicit CRenderTextureModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CRenderTextureModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    quarn::IEffect* GetEffect() override { return nullptr; }
    // The output target is always the modifier's own render target.
    void SetOutputTarget(quarn::RenderTarget*) override {}
    quarn::RenderTarget* GetOutputTarget() const override { return m_pTarget.get(); }
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    // Called by the effect that consumes this modifier: a disabled effect lets the input
    // draw straight to where it would have drawn without this modifier.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    quarn::RenderTarget& GetRenderTarget() const { return *m_pTarget; }
    quarn::IAbstractRenderableModifier* GetInputModifier() const { return m_pInput; }

private:
    // Creates the target once an engine exists; later calls rename or resize it in place.
    void UpdateTarget();
    void OnName();
    void OnSize();
    void OnClearColor();
    void CopyPicture(quarn::RenderTarget& from);

    std::unique_ptr<quarn::RenderTarget> m_pTarget;
    int m_iNumber;
    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQInt m_CWidth{512}, m_CHeight{512};
    Tolvark::Data::CTQBool m_CZBuffer{true};
    quarn::Color m_CClearColor{0, 0, 0, 0};
    quarn::IAbstractRenderableModifier* m_pInput = nullptr;
    bool m_bEnabled = true;
};

using CRenderTextureModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CRenderTextureModifier>;

#pragma once
// The base of the post-processing modifiers. Its one input slot takes the render texture
// whose picture the effect works on (without one the effect works on what has been drawn
// so far); the modifier is its own output. "Enabled" off bypasses the effect: the render
// texture's input draws straight to where it would have drawn, and the effect is skipped.
#include "Data/Exceptions/CTQException.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "Modifier/AbstractRenderableModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "engine/effects/IInputEffect.h"

#include <memory>

namespace quarn {

template <class T>
class EffectModifier : public AbstractRenderableModifier<T>, public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kWrongInput =
        "UpdateEnabled could not access the input expected of type RenderTextureModifier.";

    EffectModifier(Tolvark::DemoSys::IEntityFactory* factory, std::unique_ptr<IInputEffect> effect)
        : AbstractRenderableModifier<T>(factory), m_pEffect(std::move(effect))
    {
        this->template DeclareInput<IAbstractRenderableModifier>();
        auto* basic = new Tolvark::DemoSys::CTQGizmo("Basic Effect Parameters");
        AddParam(basic);
        basic->Add(new Tolvark::DemoSys::CTQParam(
            &m_CEnabled, "Enabled", Tolvark::DemoSys::TQOnChange(this, &EffectModifier::ApplyEnabled)));
    }

    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    IEffect* GetEffect() override { return m_pEffect.get(); }
    IInputEffect& GetInputEffect() const { return *m_pEffect; }
    IAbstractRenderableModifier* GetInputModifier() const { return m_pInput; }
    bool IsEnabled() const { return m_CEnabled; }

    // Refuses anything but a render texture before the slot changes.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override
    {
        auto* input = slot == 0 ? dynamic_cast<IAbstractRenderableModifier*>(data) : nullptr;
        if (input && !dynamic_cast<CRenderTextureModifier*>(input))
            throw Tolvark::Data::Exceptions::CTQException(kWrongInput);
        Tolvark::DemoSys::CTQModifier<T>::SetInput(slot, data);
        if (!input) return;
        m_pInput = input;
        m_pEffect->SetInput(input->GetOutputTarget());
        input->renderedByConsumer = true;
        ApplyEnabled();
    }

    void ClearInput(unsigned slot) override
    {
        if (slot == 0 && m_pInput) {
            m_pInput->renderedByConsumer = false;
            m_pEffect->SetInput(nullptr);
            m_pInput = nullptr;
        }
        Tolvark::DemoSys::CTQModifier<T>::ClearInput(slot);
    }

    // The input first (it draws into the target the effect reads), then the effect.
    bool Render(int timeMs, Tolvark::DemoSys::IModifier*) override
    {
        if (m_pInput && m_pInput->renderedByConsumer) m_pInput->Render(timeMs, this);
        RenderEffect(float(timeMs) / 1000.0f);
        return true;
    }

protected:
    virtual void RenderEffect(float seconds) { m_pEffect->Render(seconds); }

    void ApplyEnabled()
    {
        if (m_pInput) {
            auto* renderTexture = dynamic_cast<CRenderTextureModifier*>(m_pInput);
            if (!renderTexture) throw Tolvark::Data::Exceptions::CTQException(kWrongInput);
            renderTexture->SetEnabled(m_CEnabled);
        }
        this->renderedByConsumer = !m_CEnabled;
    }

    std::unique_ptr<IInputEffect> m_pEffect;
    IAbstractRenderableModifier* m_pInput = nullptr;
    Tolvark::Data::CTQBool m_CEnabled{true};
};

} // namespace quarn

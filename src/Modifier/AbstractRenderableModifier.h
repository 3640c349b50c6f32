#pragma once
// The base of renderable modifiers: a modifier that is its own output object. Its update
// draws the modifier unless a consumer draws it.
#include "DemoSys/CTQModifier.h"
#include "Modifier/IAbstractRenderableModifier.h"
#include "engine/scene/IEffect.h"

namespace quarn {

template <class T>
class AbstractRenderableModifier : public IAbstractRenderableModifier,
                                   public Tolvark::DemoSys::CTQModifier<T> {
public:
    explicit AbstractRenderableModifier(Tolvark::DemoSys::IEntityFactory* factory)
        : Tolvark::DemoSys::CTQModifier<T>(factory)
    {
        this->DeclareOutput(static_cast<IAbstractRenderableModifier*>(this));
    }

    bool Update(const int* timeMs) override
    {
        if (renderedByConsumer || !timeMs) return true;
        return Render(*timeMs, nullptr);
    }

    void SetOutputTarget(RenderTarget* target) override
    {
        m_pOutputTarget = target;
        if (IEffect* effect = GetEffect()) effect->SetOutputTarget(target);
    }
    RenderTarget* GetOutputTarget() const override { return m_pOutputTarget; }

    // The entity and the data object answer alike: the modifier's parameters are the data's.
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return nullptr; }
    bool IsAnimatable() override { return GetAnimatable() != nullptr; }

protected:
    RenderTarget* m_pOutputTarget = nullptr;
};

} // namespace quarn

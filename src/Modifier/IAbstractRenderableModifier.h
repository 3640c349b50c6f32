#pragma once
// The output of every renderable modifier: the modifier itself, handed to consumers
// through a slot. A consumer that draws its input itself flags it `renderedByConsumer`;
// a flagged modifier then draws only when its consumer asks, never in its own update.
#include "DemoSys/IModifierData.h"

namespace Tolvark::DemoSys {
class IModifier;
}

namespace quarn {

class IEffect;
class RenderTarget;

class IAbstractRenderableModifier : public Tolvark::DemoSys::CTQModifierData<IAbstractRenderableModifier> {
public:
    ~IAbstractRenderableModifier() override = default;

    // The engine object that draws the modifier's picture, or null.
    virtual IEffect* GetEffect() = 0;
    // The target the picture is drawn into; none means the top of the render-target stack
    // (the back buffer when the stack is empty). The effect follows it.
    virtual void SetOutputTarget(RenderTarget* target) = 0;
    virtual RenderTarget* GetOutputTarget() const = 0;
    // Draws one frame at the demo time in milliseconds; requester is the consumer asking,
    // null when the modifier draws on its own.
    virtual bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) = 0;

    bool renderedByConsumer = false;
};

} // namespace quarn

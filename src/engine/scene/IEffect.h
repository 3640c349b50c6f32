#pragma once
// An engine object that draws a whole picture in one call: overlays and post-processing
// effects. It draws into its output target, or, without one, into the target on top of the
// render-target stack (the back buffer when the stack is empty).
#include "engine/scene/Renderable.h"

namespace quarn {

class RenderTarget;

class IEffect : public virtual Renderable {
public:
    ~IEffect() override = default;

    virtual void SetOutputTarget(RenderTarget* target) { m_pOutputTarget = target; }
    RenderTarget* GetOutputTarget() const { return m_pOutputTarget; }
    // Set when the modifier that consumes this effect draws it, rather than its own.
    void SetHandledByOwner(bool handled) { m_bHandledByOwner = handled; }
    bool IsHandledByOwner() const { return m_bHandledByOwner; }
    // Draws one frame at the time in seconds.
    virtual void Render(float seconds) = 0;

protected:
    RenderTarget* m_pOutputTarget = nullptr;
    bool m_bHandledByOwner = false;
};

} // namespace quarn

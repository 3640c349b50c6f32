#pragma once
// An effect that works on a picture drawn before it: the render target it reads, or none,
// in which case each effect decides what it reads (the post-processing base grabs the
// current target, the others draw nothing).
#include "engine/scene/IEffect.h"

namespace quarn {

class IInputEffect : public IEffect {
public:
    ~IInputEffect() override = default;

    virtual void SetInput(RenderTarget* input) { m_pInput = input; }
    RenderTarget* GetInput() const { return m_pInput; }

protected:
    RenderTarget* m_pInput = nullptr;
};

} // namespace quarn

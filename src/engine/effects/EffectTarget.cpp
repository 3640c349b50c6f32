#include "engine/effects/EffectTarget.h"

#include "engine/core/Core.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"

namespace quarn {

void TQMakeEffectOutputCurrent(RenderTarget* output, bool clearOutput)
{
    Core& core = Core::Instance();
    if (output)
        output->SetAsCurrent(clearOutput);
    else if (RenderTarget* top = TQGetTopRenderTarget())
        top->SetAsCurrent(false);
    else
        core.TQSetRenderTarget(core.GetBackBufferTarget(), false);
}

void TQEffectOutputSize(RenderTarget* output, unsigned& width, unsigned& height)
{
    if (!output) output = TQGetTopRenderTarget();
    if (output) {
        width = output->GetWidth();
        height = output->GetHeight();
        return;
    }
    const Core& core = Core::Instance();
    width = core.GetBackBufferWidth();
    height = core.GetBackBufferHeight();
}

} // namespace quarn

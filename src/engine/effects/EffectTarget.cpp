/*
 * Chooses the destination of an effect and sets up the texture stage its quads are drawn with. The
 * choice and the size query follow the same order of fallbacks, so a change to one must be made in
 * the other.
 */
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
    // Changes the local pointer alone; it is still null when the stack is empty, which leads to
    // the back buffer's size.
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

void TQModulateTextureByDiffuse()
{
    namespace gfx = pallomir::gfx;
    Core& core = Core::Instance();
    // An opaque texel under a vertex alpha of 127 comes out at about half opacity. Stage 1 is left
    // alone, so a caller that wants a single texture disables it, as Blur does, and flushes before
    // drawing.
    core.TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    core.TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    core.TQSetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    core.TQSetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
    core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
}

} // namespace quarn

/*
 * Blurs a picture with the techniques of an effect file and composites it onto the output. Render
 * first checks that everything it needs is there, then runs the chosen directions between two
 * alternating targets, passing a Source along as the picture most recently drawn. The composite
 * reads whichever picture that Source named last.
 */
#include "engine/effects/HWBlur20.h"

#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/fx/FXMaterial.h"
#include "engine/resources/RenderTarget.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/GfxEnums.h"

namespace gfx = pallomir::gfx;

namespace quarn {

HWBlur20::HWBlur20(std::uint32_t width, std::uint32_t height)
    : EffectFilePostProcessor(width, height), m_uSecondWidth(width), m_uSecondHeight(height)
{
}

HWBlur20::~HWBlur20() = default;

bool HWBlur20::HasThreeTechniques() const
{
    const fx::FXMaterial& material = GetFXMaterial();
    // The count is checked first so that the loop only asks for techniques that exist. All three
    // must be valid even when mode selects a single direction.
    if (material.GetTechniqueCount() < 3) return false;
    for (int t = 0; t < 3; ++t)
        if (!material.GetTechnique(t).valid) return false;
    return true;
}

void HWBlur20::Render(float seconds)
{
    // With no passes nothing is drawn, not even the composite.
    if (passes <= 0 || !IsEffectLoaded() || !HasThreeTechniques() || !EnsureDeviceObjects()) return;
    if (!m_pSecond) m_pSecond = std::make_unique<RenderTarget>();
    if (!m_pSecond->IsCreated()) m_pSecond->Create(kSecondName, m_uSecondWidth, m_uSecondHeight, true);

    // Taken before the loop changes the current target, which the base may have to grab.
    Source source = AcquireSource();
    BindSource(source);
    PrepareQuad();
    fx::FXMaterial& material = GetFXMaterial();
    RenderTarget* targets[2] = {m_pSecond.get(), GetScratchTarget()};
    int next = 0;
    const struct {
        std::uint32_t bit;
        int technique;
    } phases[] = {{HORIZONTAL, 0}, {VERTICAL, 1}};
    for (const auto& [bit, technique] : phases) {
        // With neither bit set both directions are skipped and the source is composited unblurred.
        if (!(mode & bit)) continue;
        material.SelectTechnique(technique);
        for (int p = 0; p < passes; ++p) {
            targets[next]->SetAsCurrent(true);
            // The passes read the picture at the size they draw it.
            DrawPasses(seconds, true, "[quarn][effectfilepostproc]: ");
            // The size travels with the texture, as the two targets may differ in size from each
            // other and from the first source.
            source = Source{targets[next]->GetDeviceTexture(), targets[next]->GetWidth(),
                            targets[next]->GetHeight()};
            BindSource(source);
            // The target just read is not the one drawn next. With one direction and passes = 1
            // the result stays in the second target; with both it ends in the scratch target.
            next = 1 - next;
        }
    }
    TQMakeEffectOutputCurrent(m_pOutputTarget, false);
    material.SelectTechnique(2);
    Core& core = Core::Instance();
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, blendWithLastPass ? 1 : 0);
    core.TQSetRenderState(gfx::RS_BLENDOP, blendOp);
    core.TQSetRenderState(gfx::RS_SRCBLEND, srcBlend);
    core.TQSetRenderState(gfx::RS_DESTBLEND, destBlend);
    DrawPasses(seconds, true, "[quarn][effectfilepostproc]: ");
}

} // namespace quarn

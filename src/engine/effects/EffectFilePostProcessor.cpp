/*
 * Runs a loaded effect over a source picture and draws the result to the effect's output.
 * LoadEffect and SetInput both refuse a combination of input and effect without INPUT_TEXTURE, and
 * BindSource checks it again at draw time. Render acquires the source, chooses the output, selects
 * the technique, binds the parameters, prepares the quad and then draws the passes. Parameters are
 * looked up by name on each use, so no handle outlives a change of effect.
 */
#include "engine/effects/EffectFilePostProcessor.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/fx/FXMaterial.h"
#include "engine/resources/RenderTarget.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/GfxEnums.h"

#include <string>

namespace gfx = pallomir::gfx;

namespace quarn {

EffectFilePostProcessor::EffectFilePostProcessor(std::uint32_t width, std::uint32_t height)
    : PostProcessingFX("<post_fx_effectfile>", width, height),
      m_pFX(std::make_unique<fx::FXMaterial>(kMaterialName))
{
    SetMaterial(m_pFX.get());
}

EffectFilePostProcessor::~EffectFilePostProcessor() = default;

void EffectFilePostProcessor::LoadEffect(const Tolvark::Data::CTQString& fileName)
{
    auto fresh = std::make_unique<fx::FXMaterial>(kMaterialName);
    fresh->Load(fileName);
    // Swapped in before the check because FindBound looks in m_pFX. On failure the second swap
    // restores the old material, and the rejected one is freed when the function leaves.
    std::swap(m_pFX, fresh);
    if (m_pInput && FindBound(kInputTexture) < 0) {
        // An effect that cannot read the render texture would leave the modifier broken.
        std::swap(m_pFX, fresh);
        throw Tolvark::Data::Exceptions::CTQException(kMissingInput);
    }
    // The old material is destroyed when this function returns, so the base must be given the new
    // pointer before then.
    SetMaterial(m_pFX.get());
    // An index valid for the previous effect may be past the end of this one's list; the first
    // technique is used then.
    if (m_iTechnique >= m_pFX->GetTechniqueCount()) m_iTechnique = 0;
}

bool EffectFilePostProcessor::IsEffectLoaded() const
{
    return m_pFX->IsEffectLoaded();
}

// Returns -1 both without an effect and without a match, so a result of 0 or more also means that
// GetEffect() is not null.
int EffectFilePostProcessor::FindBound(const char* name) const
{
    const pallomir::fx::Effect* effect = m_pFX->GetEffect();
    if (!effect) return -1;
    const int bySemantic = effect->FindParameterBySemantic(name);
    return bySemantic >= 0 ? bySemantic : effect->FindParameter(name);
}

bool EffectFilePostProcessor::IsInputTexture(const fx::FXParameter& parameter) const
{
    const int handle = FindBound(kInputTexture);
    // The sign test keeps "not found" from matching a parameter whose own handle is -1.
    return handle >= 0 && handle == parameter.GetHandle();
}

bool EffectFilePostProcessor::AcceptsInput() const
{
    // With no effect loaded any input is accepted; LoadEffect then makes the check when an effect
    // arrives.
    return !IsEffectLoaded() || FindBound(kInputTexture) >= 0;
}

void EffectFilePostProcessor::SetInput(RenderTarget* input)
{
    const int handle = FindBound(kInputTexture);
    // Thrown before the base class is called, so a refused input leaves the previous one set.
    if (input && IsEffectLoaded() && handle < 0) throw Tolvark::Data::Exceptions::CTQException(kMissingInput);
    PostProcessingFX::SetInput(input);
    if (!input || handle < 0) return;
    // Render binds the source texture again through BindSource, so an input without a device
    // texture at this point is simply skipped.
    if (gfx::Texture* texture = input->GetDeviceTexture()) m_pFX->GetEffect()->SetTexture(handle, texture);
}

void EffectFilePostProcessor::BindSource(const Source& source)
{
    pallomir::fx::Effect& effect = *m_pFX->GetEffect();
    const int input = FindBound(kInputTexture);
    // An effect without INPUT_TEXTURE may still run while no input is set.
    if (input < 0 && m_pInput) throw Tolvark::Data::Exceptions::CTQException(kMissingInput);
    if (input >= 0) effect.SetTexture(input, source.texture);
    const float width = float(source.width), height = float(source.height);
    const gfx::Viewport& viewport = Core::Instance().GetViewport();
    // Texel offsets come from the source and viewport offsets from the viewport, and the two can
    // differ. A source 640 wide gives a size of 640 and an offset of 1/640 = 0.0015625. A size of
    // zero gives an offset of 0 instead of a division by zero.
    const struct {
        const char* name;
        float value;
    } values[] = {{"INPUT_TEXTURE_SIZE_X", width},
                  {"INPUT_TEXTURE_SIZE_Y", height},
                  {"INPUT_TEXTURE_TEXEL_OFFSET_X", width > 0 ? 1.0f / width : 0.0f},
                  {"INPUT_TEXTURE_TEXEL_OFFSET_Y", height > 0 ? 1.0f / height : 0.0f},
                  {"VIEWPORT_OFFSET_X", viewport.width ? 1.0f / float(viewport.width) : 0.0f},
                  {"VIEWPORT_OFFSET_Y", viewport.height ? 1.0f / float(viewport.height) : 0.0f}};
    // Effects declare just the values they use; a name that is not found is passed over.
    for (const auto& [name, value] : values)
        if (const int handle = FindBound(name); handle >= 0) effect.SetFloat(handle, value);
}

void EffectFilePostProcessor::PrepareQuad()
{
    Core& core = Core::Instance();
    BindQuad();
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQFlushStates();
}

void EffectFilePostProcessor::DrawPasses(float seconds, bool onlyFirst, const char* logTag)
{
    Core& core = Core::Instance();
    fx::FXDrawContext context;
    context.projection = m_projection;
    context.time = seconds;
    const unsigned passes = m_pFX->Begin(context);
    for (unsigned p = 0; p < passes && (!onlyFirst || p == 0); ++p) {
        if (!m_pFX->BeginPass(p))
            Tolvark::IO::TQLogErrorNoThrow(std::string(logTag) + "BeginPass for pass " + std::to_string(p) +
                                           " in effect renderqueue failed.");
        m_pFX->CommitChanges();
        // The pass's parameter changes are committed first, then the core's recorded states are
        // flushed, so that both are in place for the direct device draw.
        core.TQFlushStates();
        core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2);
        if (!m_pFX->EndPass())
            Tolvark::IO::TQLogErrorNoThrow(std::string(logTag) + "EndPass for pass " + std::to_string(p) +
                                           " in effect renderqueue failed.");
    }
    m_pFX->End();
}

void EffectFilePostProcessor::Render(float seconds)
{
    if (!IsEffectLoaded() || !EnsureDeviceObjects()) return;
    // Acquired before the output is made current, while the previous target is still in place.
    const Source source = AcquireSource();
    TQMakeEffectOutputCurrent(m_pOutputTarget, false);
    if (!m_pFX->GetEffect()) return;
    // SetTechniqueIndex stores its argument unchecked, so the range, including negative values, is
    // tested here before it is used.
    if (m_iTechnique < 0 || m_iTechnique >= m_pFX->GetTechniqueCount())
        throw Tolvark::Data::Exceptions::CTQException(Tolvark::Data::CTQString(
            "[quarn][effectfilepostproc]: no technique " + std::to_string(m_iTechnique) + " in the effect."));
    m_pFX->SelectTechnique(m_iTechnique);
    BindSource(source);
    PrepareQuad();
    DrawPasses(seconds, false, "[quarn][effectfilepostproc]: ");
}

} // namespace quarn

/*
 * Blurs a source picture in repeated horizontal and vertical passes and then blends the result
 * onto the effect's output. The constructor builds an owned material whose shader stage names the
 * program pair, and the setters keep that name in step with the glare flag and shader kind. Render
 * fetches the source, alternates between two targets so that each pass reads what the last one
 * wrote, and finishes with a fixed-function draw. The constants are always sent through the
 * "blur.vsh" shader object, whichever pair is active.
 */
#include "engine/effects/HWBlur.h"

#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/material/BlurShader.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/GfxEnums.h"

namespace gfx = pallomir::gfx;

namespace quarn {

HWBlur::HWBlur(std::uint32_t width, std::uint32_t height)
    : PostProcessingFX("<post_fx_blur>", width, height),
      m_pMaterial(std::make_unique<Material>(kMaterialName)), m_uSecondWidth(width), m_uSecondHeight(height)
{
    // The stage must be in place before UpdateStageShader runs, because that dereferences it.
    m_pMaterial->SetShaderStage(kStageSlot, std::make_unique<ShaderStage>());
    m_pMaterial->SetBlendOp(gfx::BLENDOP_ADD);
    // One and one with an add operation make the final composite add the blurred picture to what
    // is already there.
    m_pMaterial->SetSrcBlend(gfx::BLEND_ONE);
    m_pMaterial->SetDestBlend(gfx::BLEND_ONE);
    SetMaterial(m_pMaterial.get());
    UpdateStageShader();
}

HWBlur::~HWBlur() = default;

void HWBlur::SetShaderKind(int kind)
{
    m_iShaderKind = kind;
    UpdateStageShader();
}

void HWBlur::SetGlare(bool glare)
{
    m_byGlare = glare ? 1 : 0;
    UpdateStageShader();
}

const char* HWBlur::GetStageShaderName() const
{
    // Glare wins over the shader kind, so with glare on a change of kind does not alter the name.
    if (m_byGlare) return "glare.vsh";
    return m_iShaderKind == PS_2_0 ? "blur20.vsh" : "blur.vsh";
}

void HWBlur::UpdateStageShader()
{
    ShaderStage* stage = m_pMaterial->GetShaderStage(kStageSlot);
    stage->SetShaderName(GetStageShaderName());
    stage->SetUsesShaders(true);
}

void HWBlur::BindSource(gfx::Texture* texture)
{
    Core& core = Core::Instance();
    // The ps 1.1 programs read each tap from its own stage.
    const unsigned stages = m_iShaderKind == PS_2_0 && !m_byGlare ? 1 : 4;
    for (unsigned s = 0; s < stages; ++s) {
        core.TQSetTexture(s, texture);
        // Clamping makes taps beyond the border repeat the edge texel instead of bringing in
        // colour from the opposite side.
        core.TQSetSamplerState(s, gfx::SAMP_ADDRESSU, gfx::TADDRESS_CLAMP);
        core.TQSetSamplerState(s, gfx::SAMP_ADDRESSV, gfx::TADDRESS_CLAMP);
        core.TQSetSamplerState(s, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
        core.TQSetSamplerState(s, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    }
}

void HWBlur::Render(float)
{
    Core& core = Core::Instance();
    if (!EnsureDeviceObjects()) return;
    if (!m_pSecond) m_pSecond = std::make_unique<RenderTarget>();
    if (!m_pSecond->IsCreated())
        m_pSecond->Create("<post_fx_scratch_tex2>", m_uSecondWidth, m_uSecondHeight, false);

    core.TQSetWorld(m_world);
    core.TQSetView(gfx::Matrix{});
    core.TQSetProjection(m_projection);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    BindQuad();
    m_pMaterial->Apply();
    // Must come before the first SetAsCurrent below: without an input the base grabs the current
    // target, which would by then be one of the blur's own.
    const Source source = AcquireSource();

    BindSource(source.texture);
    const bool wide = m_iShaderKind == PS_2_0 && !m_byGlare;
    // One constant register holds four floats, so this sends weights[4] to weights[7], which only
    // the wide program gets.
    if (wide) core.TQSetPSConstantFloat(5, &weights[4], 1);
    auto* blur =
        dynamic_cast<BlurShader*>(GetShaderManager() ? GetShaderManager()->GetShader("blur.vsh") : nullptr);
    Shader* pair = GetShaderManager() ? GetShaderManager()->GetShader(GetStageShaderName()) : nullptr;
    if (!blur || !pair) return;
    for (int k = 0; k < 4; ++k)
        blur->weights[k] = weights[k];
    blur->spreadX = spreadX;
    blur->spreadY = spreadY;
    pair->Apply();

    // Draws alternate starting with the second target. The two directions together make 2 * passes
    // draws, an even number, so the last result lands in the scratch target: with passes = 2 the
    // order is second, scratch, second, scratch.
    RenderTarget* targets[2] = {m_pSecond.get(), GetScratchTarget()};
    int next = 0;
    targets[next]->SetAsCurrent(true);
    blur->sourceWidth = float(source.width);
    blur->sourceHeight = float(source.height);
    blur->color = m_byGlare ? color : Color(0, 0, 0, 0);
    bool first = true;
    for (int phase : {BlurShader::HORIZONTAL, BlurShader::VERTICAL}) {
        blur->phase = phase;
        blur->ApplyConstants();
        for (int p = 0; p < passes; ++p) {
            DrawQuad();
            // The glare colour takes part in the first draw only; with passes = 3 it would
            // otherwise be applied six times. The constants are sent again because changing the
            // field alone does not reach the device.
            if (first) {
                first = false;
                blur->color = Color(0, 0, 0, 0);
                blur->ApplyConstants();
            }
            // The picture just drawn becomes the source and the other target is made current
            // before the next draw, so no draw reads the target it writes. With passes = 0 this is
            // never reached and the source itself is composited.
            BindSource(targets[next]->GetDeviceTexture());
            next = 1 - next;
            targets[next]->SetAsCurrent(true);
        }
    }
    // After the passes the texture bound is the last blurred picture (or the source itself).
    TQMakeEffectOutputCurrent(m_pOutputTarget, false);
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, alphaBlend);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, alphaBlend);
    // With a reference of 1 and greater-or-equal, the alpha test drops exactly the pixels whose
    // alpha is 0.
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    core.TQSetRenderState(gfx::RS_BLENDOP, m_pMaterial->GetBlendOp());
    core.TQSetRenderState(gfx::RS_SRCBLEND, m_pMaterial->GetSrcBlend());
    core.TQSetRenderState(gfx::RS_DESTBLEND, m_pMaterial->GetDestBlend());
    // BindSource may have put the picture on four stages; stages 1 to 3 are emptied so that the
    // fixed-function draw uses stage 0 alone.
    for (unsigned s = 1; s < 4; ++s) {
        core.TQSetTexture(s, nullptr);
        core.TQSetTextureStageState(s, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
        core.TQSetTextureStageState(s, gfx::TSS_ALPHAOP, gfx::TOP_DISABLE);
    }
    TQModulateTextureByDiffuse();
    DrawQuad();
}

} // namespace quarn

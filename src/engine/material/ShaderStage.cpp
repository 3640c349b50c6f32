/*
 * Puts one material stage onto the device through the core: textures with their samplers, then
 * stage operations, then the shader pair. Textures and pairs are looked up by name on each call,
 * so a stage keeps no pointer to either, and one that is not found ends as a null binding. The
 * layer count links the first two steps: layers below it are bound and given operations, device
 * stages from it upwards are switched off.
 */
#include "engine/material/ShaderStage.h"

#include "engine/core/Core.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"

namespace gfx = pallomir::gfx;

namespace quarn {

ShaderLayer::ShaderLayer()
    : colorOp(gfx::TOP_MODULATE), colorArg1(gfx::TA_TEXTURE), colorArg2(gfx::TA_DIFFUSE),
      alphaOp(gfx::TOP_MODULATE), alphaArg1(gfx::TA_CURRENT), alphaArg2(gfx::TA_TEXTURE)
{
}

namespace {

ITexture* FindTexture(const Tolvark::Data::CTQString& name)
{
    // A layer without a name has no texture; asking the manager would only log.
    if (name.IsEmpty()) return nullptr;
    TextureManager* manager = GetTextureManager();
    return manager ? manager->GetRessource(name) : nullptr;
}

} // namespace

void ShaderStage::ApplyTextures() const
{
    Core& core = Core::Instance();
    // Only stage 0 is cleared here; ApplyOperations then unbinds and disables all eight stages,
    // since its second loop starts at 0.
    if (m_uLayerCount == 0) {
        core.TQSetTexture(0, nullptr);
        return;
    }
    for (unsigned j = 0; j < m_uLayerCount; ++j) {
        ITexture* texture = FindTexture(m_layers[j].textureName);
        core.TQSetTexture(j, texture ? texture->GetDeviceTexture() : nullptr);
        // Without a texture the addressing and the mag and min filters stay as the stage's
        // previous user left them.
        if (texture) {
            core.TQSetSamplerState(j, gfx::SAMP_ADDRESSU, texture->GetAddressU());
            core.TQSetSamplerState(j, gfx::SAMP_ADDRESSV, texture->GetAddressV());
            core.TQSetSamplerState(j, gfx::SAMP_MAGFILTER, texture->GetMagFilter());
            core.TQSetSamplerState(j, gfx::SAMP_MINFILTER, texture->GetMinFilter());
        }
        core.TQSetSamplerState(j, gfx::SAMP_MIPFILTER, gfx::TEXF_LINEAR);
        core.TQSetSamplerState(j, gfx::SAMP_MAXANISOTROPY, 4);
        // Generated reflection coordinates are for fixed function alone; with shaders on, the
        // stage takes coordinate set j, even for a cube.
        const bool cubeInFixedFunction = texture && texture->IsCube() && !m_bUsesShaders;
        core.TQSetTextureStageState(j, gfx::TSS_TEXCOORDINDEX, cubeInFixedFunction ? kCubeTexCoordIndex : j);
        core.TQSetTextureStageState(j, gfx::TSS_TEXTURETRANSFORMFLAGS, gfx::TTFF_DISABLE);
    }
}

void ShaderStage::ApplyOperations() const
{
    Core& core = Core::Instance();
    for (unsigned j = 0; j < m_uLayerCount; ++j) {
        const ShaderLayer& layer = m_layers[j];
        // Stored materials were made against a colour operation that always modulates;
        // the layer's own colour operation is kept for saving, not for drawing.
        core.TQSetTextureStageState(j, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
        core.TQSetTextureStageState(j, gfx::TSS_COLORARG1, layer.colorArg1);
        core.TQSetTextureStageState(j, gfx::TSS_COLORARG2, layer.colorArg2);
        core.TQSetTextureStageState(j, gfx::TSS_ALPHAOP, layer.alphaOp);
        core.TQSetTextureStageState(j, gfx::TSS_ALPHAARG1, layer.alphaArg1);
        core.TQSetTextureStageState(j, gfx::TSS_ALPHAARG2, layer.alphaArg2);
    }
    // Clears what a stage with more layers left behind: with 2 layers, device stages 2 to 7 are
    // disabled and lose their textures.
    for (unsigned j = m_uLayerCount; j < kDeviceStages; ++j) {
        core.TQSetTextureStageState(j, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
        core.TQSetTextureStageState(j, gfx::TSS_ALPHAOP, gfx::TOP_DISABLE);
        core.TQSetTexture(j, nullptr);
    }
}

void ShaderStage::ApplyShaders() const
{
    // An empty name is the fixed-function pipeline, not a pair to look for.
    ShaderManager* manager = GetShaderManager();
    // The flag and the name are tested before the lookup, because GetShader logs an error for a
    // name it does not know.
    const Shader* pair =
        m_bUsesShaders && !m_CShaderName.IsEmpty() && manager ? manager->GetShader(m_CShaderName) : nullptr;
    Core& core = Core::Instance();
    core.TQSetVertexShader(pair ? pair->GetVertexShader() : nullptr);
    core.TQSetPixelShader(pair ? pair->GetPixelShader() : nullptr);
}

} // namespace quarn

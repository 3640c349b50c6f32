/*
 * Forwards the states an effect sets to the core and keeps the core's result code for
 * GetLastResult. Wrappers that return a result hand it straight to Take; for render, texture-stage
 * and sampler states TakeCoreResult fetches it from the core afterwards. The calls overwrite one
 * shared m_lastResult, so a failure is visible only until the next state is set and has to be read
 * before then.
 */
#include "engine/fx/QuarnEffectStateManager.h"

#include "engine/core/Core.h"

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

Core& TheCore()
{
    return Core::Instance();
}

} // namespace

QuarnEffectStateManager& QuarnEffectStateManager::Shared()
{
    // Built on the first call and kept until the program ends. Release only lowers the counter and
    // deletes nothing, so a count of zero does not end this object.
    static QuarnEffectStateManager instance;
    return instance;
}

void QuarnEffectStateManager::TakeCoreResult()
{
    // Has to follow the setter directly, since another core call in between could replace the
    // result.
    Take(TheCore().GetLastResult());
}

void QuarnEffectStateManager::SetTransform(std::uint32_t state, const gfx::Matrix& matrix)
{
    Take(TheCore().TQSetTransform(state, matrix));
}

void QuarnEffectStateManager::SetMaterial(const gfx::Material& material)
{
    Take(TheCore().TQSetMaterial(material));
}

void QuarnEffectStateManager::SetLight(std::uint32_t index, const gfx::Light& light)
{
    Take(TheCore().TQSetLight(index, light));
}

void QuarnEffectStateManager::LightEnable(std::uint32_t index, bool enable)
{
    Take(TheCore().TQEnableLight(index, enable));
}

void QuarnEffectStateManager::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    // The value may still be pending in the core's cache here, so the result taken next need not
    // tell how the device receives it.
    TheCore().TQSetRenderState(state, value);
    TakeCoreResult();
}

void QuarnEffectStateManager::SetTexture(std::uint32_t stage, gfx::Texture* texture)
{
    Take(TheCore().TQSetTexture(stage, texture));
}

void QuarnEffectStateManager::SetTextureStageState(std::uint32_t stage, std::uint32_t state,
                                                   std::uint32_t value)
{
    TheCore().TQSetTextureStageState(stage, state, value);
    TakeCoreResult();
}

void QuarnEffectStateManager::SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value)
{
    TheCore().TQSetSamplerState(sampler, state, value);
    TakeCoreResult();
}

// The segment count is ignored and nothing is sent to the core; the result recorded is the one the
// core already holds from an earlier call.
void QuarnEffectStateManager::SetNPatchMode(float)
{
    // The device draws no patches; the call succeeds as it does on devices without them.
    TakeCoreResult();
}

void QuarnEffectStateManager::SetFVF(std::uint32_t fvf)
{
    Take(TheCore().TQSetFVF(fvf));
}

void QuarnEffectStateManager::SetVertexShader(gfx::Shader* shader)
{
    Take(TheCore().TQSetVertexShader(shader));
}

void QuarnEffectStateManager::SetVertexShaderConstantF(std::uint32_t start, const float* values,
                                                       std::uint32_t count)
{
    // count is in registers of four floats, not in floats: BlurShader passes 16 floats to this
    // same core call with a count of 4.
    Take(TheCore().TQSetVSConstantFloat(start, values, count));
}

void QuarnEffectStateManager::SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                                       std::uint32_t count)
{
    Take(TheCore().TQSetVSConstantInt(start, values, count));
}

void QuarnEffectStateManager::SetVertexShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                                       std::uint32_t count)
{
    // The booleans arrive as 32-bit integers, so an array of bool cannot be passed in their place.
    Take(TheCore().TQSetVSConstantBool(start, values, count));
}

void QuarnEffectStateManager::SetPixelShader(gfx::Shader* shader)
{
    Take(TheCore().TQSetPixelShader(shader));
}

void QuarnEffectStateManager::SetPixelShaderConstantF(std::uint32_t start, const float* values,
                                                      std::uint32_t count)
{
    // Counts registers as the vertex version does: 5 stands for 20 floats.
    Take(TheCore().TQSetPSConstantFloat(start, values, count));
}

void QuarnEffectStateManager::SetPixelShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                                      std::uint32_t count)
{
    Take(TheCore().TQSetPSConstantInt(start, values, count));
}

void QuarnEffectStateManager::SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                                      std::uint32_t count)
{
    Take(TheCore().TQSetPSConstantBool(start, values, count));
}

} // namespace quarn

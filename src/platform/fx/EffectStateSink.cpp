/*
 * Passes effect states on to the device within the same call, with the arguments unchanged and in
 * the order received. Nothing is stored, compared or filtered, so a state set twice reaches the
 * device twice. The one setter of the interface without a body here is the patch mode, which the
 * header defines as doing nothing.
 */
#include "platform/fx/EffectStateSink.h"

#include "platform/gfx/Device.h"

namespace pallomir::fx {

void DeviceStateSink::SetTransform(std::uint32_t state, const gfx::Matrix& matrix)
{
    m_device.SetTransform(state, matrix);
}

void DeviceStateSink::SetMaterial(const gfx::Material& material)
{
    m_device.SetMaterial(material);
}

void DeviceStateSink::SetLight(std::uint32_t index, const gfx::Light& light)
{
    m_device.SetLight(index, light);
}

void DeviceStateSink::LightEnable(std::uint32_t index, bool enable)
{
    m_device.LightEnable(index, enable);
}

void DeviceStateSink::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    m_device.SetRenderState(state, value);
}

// The pointer goes on as it is, null included; this class takes no reference of its own.
void DeviceStateSink::SetTexture(std::uint32_t stage, gfx::Texture* texture)
{
    m_device.SetTexture(stage, texture);
}

void DeviceStateSink::SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value)
{
    m_device.SetTextureStageState(stage, state, value);
}

// Vertex sampler numbers from 257 up are not remapped; the device receives them as given.
void DeviceStateSink::SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value)
{
    m_device.SetSamplerState(sampler, state, value);
}

void DeviceStateSink::SetFVF(std::uint32_t fvf)
{
    m_device.SetFVF(fvf);
}

void DeviceStateSink::SetVertexShader(gfx::Shader* shader)
{
    m_device.SetVertexShader(shader);
}

// `start` and `count` go on unscaled, and `values` is not copied here, so it has to stay readable
// only as long as the device call needs it.
void DeviceStateSink::SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count)
{
    m_device.SetVertexShaderConstantF(start, values, count);
}

void DeviceStateSink::SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                               std::uint32_t count)
{
    m_device.SetVertexShaderConstantI(start, values, count);
}

void DeviceStateSink::SetVertexShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                               std::uint32_t count)
{
    m_device.SetVertexShaderConstantB(start, values, count);
}

void DeviceStateSink::SetPixelShader(gfx::Shader* shader)
{
    m_device.SetPixelShader(shader);
}

void DeviceStateSink::SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count)
{
    m_device.SetPixelShaderConstantF(start, values, count);
}

void DeviceStateSink::SetPixelShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                              std::uint32_t count)
{
    m_device.SetPixelShaderConstantI(start, values, count);
}

void DeviceStateSink::SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                              std::uint32_t count)
{
    m_device.SetPixelShaderConstantB(start, values, count);
}

} // namespace pallomir::fx

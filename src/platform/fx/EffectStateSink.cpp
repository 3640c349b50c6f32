#include "platform/fx/EffectStateSink.h"

#include "platform/gfx/Device.h"

namespace pallomir::fx {

void DeviceStateSink::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    m_device.SetRenderState(state, value);
}

void DeviceStateSink::SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value)
{
    m_device.SetTextureStageState(stage, state, value);
}

void DeviceStateSink::SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value)
{
    m_device.SetSamplerState(sampler, state, value);
}

void DeviceStateSink::SetTexture(std::uint32_t stage, gfx::Texture* texture)
{
    m_device.SetTexture(stage, texture);
}

void DeviceStateSink::SetVertexShader(gfx::Shader* shader)
{
    m_device.SetVertexShader(shader);
}

void DeviceStateSink::SetPixelShader(gfx::Shader* shader)
{
    m_device.SetPixelShader(shader);
}

void DeviceStateSink::SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count)
{
    m_device.SetVertexShaderConstantF(start, values, count);
}

void DeviceStateSink::SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count)
{
    m_device.SetPixelShaderConstantF(start, values, count);
}

} // namespace pallomir::fx

#pragma once
// Where the states, shaders, textures and constants of an effect pass go. The engine routes
// them into its state cache; DeviceStateSink sends them straight to the device.
#include <cstdint>

namespace pallomir::gfx {
class Device;
class Shader;
class Texture;
} // namespace pallomir::gfx

namespace pallomir::fx {

class IEffectStateSink {
public:
    virtual ~IEffectStateSink() = default;
    virtual void SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual void SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) = 0;
    virtual void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) = 0;
    virtual void SetTexture(std::uint32_t stage, gfx::Texture* texture) = 0;
    virtual void SetVertexShader(gfx::Shader* shader) = 0;
    virtual void SetPixelShader(gfx::Shader* shader) = 0;
    virtual void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) = 0;
    virtual void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) = 0;
};

class DeviceStateSink : public IEffectStateSink {
public:
    explicit DeviceStateSink(gfx::Device& device) : m_device(device) {}
    void SetRenderState(std::uint32_t state, std::uint32_t value) override;
    void SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override;
    void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) override;
    void SetTexture(std::uint32_t stage, gfx::Texture* texture) override;
    void SetVertexShader(gfx::Shader* shader) override;
    void SetPixelShader(gfx::Shader* shader) override;
    void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;
    void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;

private:
    gfx::Device& m_device;
};

} // namespace pallomir::fx

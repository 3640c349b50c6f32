/*
 * Separates the code that applies an effect pass from whatever receives the settings: a caller
 * works through the abstract sink, and the implementation behind it decides what a call leads to.
 * The setters are pure virtual, so an implementation has to answer each of them, even one it has
 * no use for, as DeviceStateSink does with the patch mode. No setter returns a value.
 */
#pragma once
// Where the states, transforms, lights, material, shaders, textures and constants of an
// effect pass go, in the order and with the meaning of Direct3D 9's effect state manager
// (the engine implements it to route them into its state cache). DeviceStateSink sends them
// straight to the device.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace pallomir::gfx {
// Pointers and references need no complete type, so users of this header are spared the device's
// own header; the .cpp file includes it.
class Device;
class Shader;
class Texture;
} // namespace pallomir::gfx

namespace pallomir::fx {

class IEffectStateSink {
public:
    // Virtual so that deleting an implementation through this base runs the derived destructor.
    virtual ~IEffectStateSink() = default;
    // `state`: the device's transform numbers (2 view, 3 projection, 16 + n texture n,
    // 256 + n world n).
    virtual void SetTransform(std::uint32_t state, const gfx::Matrix& matrix) = 0;
    virtual void SetMaterial(const gfx::Material& material) = 0;
    virtual void SetLight(std::uint32_t index, const gfx::Light& light) = 0;
    virtual void LightEnable(std::uint32_t index, bool enable) = 0;
    // `value` is a raw 32-bit word: a float state such as the fog start passes the bits of the
    // float, 1.0 as 0x3F800000, not a rounded integer.
    virtual void SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual void SetTexture(std::uint32_t stage, gfx::Texture* texture) = 0;
    virtual void SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) = 0;
    // `sampler`: 0 ... 15, or 257 ... 260 for the vertex samplers.
    virtual void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) = 0;
    virtual void SetNPatchMode(float segments) = 0;
    virtual void SetFVF(std::uint32_t fvf) = 0;
    virtual void SetVertexShader(gfx::Shader* shader) = 0;
    // As in Direct3D 9, `count` is a number of four-component registers, so `values` holds 4 *
    // count floats; the integer call counts the same way.
    virtual void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) = 0;
    virtual void SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                          std::uint32_t count) = 0;
    // A boolean register takes one 32-bit integer, so `values` holds `count` entries here, not
    // four times as many.
    virtual void SetVertexShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                          std::uint32_t count) = 0;
    virtual void SetPixelShader(gfx::Shader* shader) = 0;
    virtual void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) = 0;
    virtual void SetPixelShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                         std::uint32_t count) = 0;
    virtual void SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                         std::uint32_t count) = 0;
};

class DeviceStateSink : public IEffectStateSink {
public:
    explicit DeviceStateSink(gfx::Device& device) : m_device(device) {}
    void SetTransform(std::uint32_t state, const gfx::Matrix& matrix) override;
    void SetMaterial(const gfx::Material& material) override;
    void SetLight(std::uint32_t index, const gfx::Light& light) override;
    void LightEnable(std::uint32_t index, bool enable) override;
    void SetRenderState(std::uint32_t state, std::uint32_t value) override;
    void SetTexture(std::uint32_t stage, gfx::Texture* texture) override;
    void SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override;
    void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) override;
    void SetNPatchMode(float) override {} // the device draws no patches
    void SetFVF(std::uint32_t fvf) override;
    void SetVertexShader(gfx::Shader* shader) override;
    void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;
    void SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                  std::uint32_t count) override;
    void SetVertexShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                  std::uint32_t count) override;
    void SetPixelShader(gfx::Shader* shader) override;
    void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;
    void SetPixelShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                 std::uint32_t count) override;
    void SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                 std::uint32_t count) override;

private:
    // Not owned: the device has to outlive the sink. A reference member also rules out assigning
    // one sink to another.
    gfx::Device& m_device;
};

} // namespace pallomir::fx

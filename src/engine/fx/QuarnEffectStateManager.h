#pragma once
// Where every state an effect pass sets goes: render, texture-stage and sampler states into
// the core's state cache (pending; they reach the device at the next flush, and only when
// they differ), textures, transforms, the material, lights, shaders and their constants
// through the core's wrappers. The core's picture of the device therefore stays true after
// an effect has drawn. One instance serves every effect; its reference count is atomic as
// the effect interface's was.
#include "platform/fx/EffectStateSink.h"

#include <atomic>
#include <cstdint>

namespace quarn {

class QuarnEffectStateManager : public pallomir::fx::IEffectStateSink {
public:
    // The instance every FX material hands its effect.
    static QuarnEffectStateManager& Shared();

    std::uint32_t AddRef() { return ++m_references; }
    std::uint32_t Release() { return --m_references; }
    // The core's result of the last call (S_OK, or the failure the device gave).
    std::int32_t GetLastResult() const { return m_lastResult; }

    void SetTransform(std::uint32_t state, const pallomir::gfx::Matrix& matrix) override;
    void SetMaterial(const pallomir::gfx::Material& material) override;
    void SetLight(std::uint32_t index, const pallomir::gfx::Light& light) override;
    void LightEnable(std::uint32_t index, bool enable) override;
    void SetRenderState(std::uint32_t state, std::uint32_t value) override;
    void SetTexture(std::uint32_t stage, pallomir::gfx::Texture* texture) override;
    void SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override;
    void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) override;
    void SetNPatchMode(float segments) override;
    void SetFVF(std::uint32_t fvf) override;
    void SetVertexShader(pallomir::gfx::Shader* shader) override;
    void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;
    void SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                  std::uint32_t count) override;
    void SetVertexShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                  std::uint32_t count) override;
    void SetPixelShader(pallomir::gfx::Shader* shader) override;
    void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;
    void SetPixelShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                 std::uint32_t count) override;
    void SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                 std::uint32_t count) override;

private:
    void Take(std::int32_t result) { m_lastResult = result; }
    void TakeCoreResult();

    std::atomic<std::uint32_t> m_references{1};
    std::int32_t m_lastResult = 0;
};

} // namespace quarn

/*
 * Stores what arrives through the effect state interface in public members, which a test reads
 * after applying a pass. Maps are keyed by state, stage, light or register and keep the last
 * value, while materials are kept call by call. Shader constants go through Registers, which
 * splits an upload into single registers. Nothing is cleared between passes, so a test that wants
 * one pass alone needs a new sink.
 */
#pragma once
// An effect state sink that writes down what a pass sets, for tests that look at the
// values rather than the picture.
#include "platform/fx/EffectStateSink.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace pallomir::fx::test {

// A key missing from a map means the state was never set, so tests should use find or count:
// operator[] would add a zero entry. Textures and shaders are raw pointers the sink does not own.
class RecordingSink : public IEffectStateSink {
public:
    std::map<std::uint32_t, gfx::Matrix> transforms;
    // Each call adds an entry, so the order and number of material changes can be checked.
    std::vector<gfx::Material> materials;
    std::map<std::uint32_t, gfx::Light> lights;
    std::map<std::uint32_t, bool> lightsOn;
    std::map<std::uint32_t, std::uint32_t> renderStates;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> samplerStates; // (sampler, state)
    std::map<std::uint32_t, gfx::Texture*> textures;
    // Each entry holds exactly four floats, even when one call set several registers.
    std::map<std::uint32_t, std::vector<float>> vertexFloats; // by register
    std::map<std::uint32_t, std::vector<float>> pixelFloats;
    std::map<std::uint32_t, std::vector<std::int32_t>> vertexInts;
    std::map<std::uint32_t, std::vector<std::int32_t>> pixelFlags;
    std::uint32_t fvf = 0;
    // Null stands both for no call so far and for a pass that set no shader.
    gfx::Shader* vertexShader = nullptr;
    gfx::Shader* pixelShader = nullptr;

    void SetTransform(std::uint32_t state, const gfx::Matrix& matrix) override { transforms[state] = matrix; }
    void SetMaterial(const gfx::Material& material) override { materials.push_back(material); }
    void SetLight(std::uint32_t index, const gfx::Light& light) override { lights[index] = light; }
    void LightEnable(std::uint32_t index, bool enable) override { lightsOn[index] = enable; }
    void SetRenderState(std::uint32_t state, std::uint32_t value) override { renderStates[state] = value; }
    void SetTexture(std::uint32_t stage, gfx::Texture* texture) override { textures[stage] = texture; }
    // The empty overrides only satisfy the interface. Calls to them leave no trace, so a test
    // cannot conclude anything about those states.
    void SetTextureStageState(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void SetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) override
    {
        samplerStates[{sampler, state}] = value;
    }
    void SetNPatchMode(float) override {}
    void SetFVF(std::uint32_t code) override { fvf = code; }
    void SetVertexShader(gfx::Shader* shader) override { vertexShader = shader; }
    void SetVertexShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override
    {
        Registers(vertexFloats, start, values, count);
    }
    void SetVertexShaderConstantI(std::uint32_t start, const std::int32_t* values,
                                  std::uint32_t count) override
    {
        Registers(vertexInts, start, values, count);
    }
    void SetVertexShaderConstantB(std::uint32_t, const std::int32_t*, std::uint32_t) override {}
    void SetPixelShader(gfx::Shader* shader) override { pixelShader = shader; }
    void SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override
    {
        Registers(pixelFloats, start, values, count);
    }
    void SetPixelShaderConstantI(std::uint32_t, const std::int32_t*, std::uint32_t) override {}
    void SetPixelShaderConstantB(std::uint32_t start, const std::int32_t* values,
                                 std::uint32_t count) override
    {
        Registers(pixelFlags, start, values, count);
    }

private:
    template <typename T>
    static void Registers(std::map<std::uint32_t, std::vector<T>>& file, std::uint32_t start, const T* values,
                          std::uint32_t count)
    {
        // values has to hold 4 x count elements. With start 3 and count 2, register 3 gets
        // elements 0 to 3 and register 4 gets 4 to 7. An earlier value of the same register is
        // replaced, and a count of 0 changes nothing.
        for (std::uint32_t r = 0; r < count; ++r)
            file[start + r].assign(values + 4 * r, values + 4 * r + 4);
    }
};

} // namespace pallomir::fx::test

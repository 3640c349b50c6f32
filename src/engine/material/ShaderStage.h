#pragma once
// One stage of a material: a built-in shader pair (or fixed function) and up to eight
// texture layers, each with the colour and alpha operation its texture stage performs.
// Applying a stage happens in three steps that every renderable calls in this order:
// textures and samplers, stage operations, shaders.
#include "Data/CTQString.h"

#include <array>
#include <cstdint>

namespace quarn {

struct ShaderLayer {
    Tolvark::Data::CTQString textureName;
    std::uint32_t colorOp;
    std::uint32_t colorArg1;
    std::uint32_t colorArg2;
    std::uint32_t alphaOp;
    std::uint32_t alphaArg1;
    std::uint32_t alphaArg2;

    ShaderLayer();
};

class ShaderStage {
public:
    static constexpr unsigned kMaxLayers = 8;
    static constexpr unsigned kDeviceStages = 8;
    // Texture coordinate generation for cube textures in fixed-function stages: the
    // camera-space reflection vector, from coordinate set 1.
    static constexpr std::uint32_t kCubeTexCoordIndex = 0x30001;

    ShaderStage() = default;

    const Tolvark::Data::CTQString& GetShaderName() const { return m_CShaderName; }
    void SetShaderName(const Tolvark::Data::CTQString& name) { m_CShaderName = name; }
    bool UsesShaders() const { return m_bUsesShaders; }
    void SetUsesShaders(bool on) { m_bUsesShaders = on; }

    // A number the stage's programs scale their effect by (1 unless a scene file says).
    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

    unsigned GetLayerCount() const { return m_uLayerCount; }
    // Clamped to the number of layers a stage holds.
    void SetLayerCount(unsigned count) { m_uLayerCount = count > kMaxLayers ? kMaxLayers : count; }
    ShaderLayer& GetLayer(unsigned index) { return m_layers.at(index); }
    const ShaderLayer& GetLayer(unsigned index) const { return m_layers.at(index); }
    void SetTextureName(unsigned layer, const Tolvark::Data::CTQString& name)
    {
        GetLayer(layer).textureName = name;
    }

    // Step 1: binds each used layer's texture (by name) with its sampler states.
    void ApplyTextures() const;
    // Step 2: the layers' operations; unused device stages are disabled.
    void ApplyOperations() const;
    // Step 3: the built-in pair registered under the shader name (its pixel program may be
    // none: fixed-function pixels), or none for fixed function: without the uses-shaders
    // flag, with an empty name, or when the shader manager has no such pair.
    void ApplyShaders() const;
    void Apply() const
    {
        ApplyTextures();
        ApplyOperations();
        ApplyShaders();
    }

private:
    Tolvark::Data::CTQString m_CShaderName;
    bool m_bUsesShaders = false;
    float m_fValue = 1.0f;
    unsigned m_uLayerCount = 1;
    std::array<ShaderLayer, kMaxLayers> m_layers;
};

} // namespace quarn

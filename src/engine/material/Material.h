#pragma once
// What the engine draws with: four colours, a specular power, an opacity, blending and up
// to seven shader stages (slot 1 is the base stage of billboards, fonts and most
// renderables). Materials travel through modifier slots and live in the material manager
// or with the renderable that made them.
#include "Data/Color.h"
#include "DemoSys/IModifierData.h"
#include "engine/material/ShaderStage.h"
#include "engine/resources/Ressource.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

class Material : public Ressource, public Tolvark::DemoSys::CTQModifierData<Material> {
public:
    static constexpr unsigned kStageSlots = 7;
    static constexpr unsigned kBaseStage = 1;

    explicit Material(const Tolvark::Data::CTQString& name = Tolvark::Data::CTQString());
    ~Material() override;

    std::uint32_t GetSize() const override;
    // A plain material holds no device objects: it is always usable.
    bool Load() override { return m_bLoaded = true; }
    void Unload() override {}
    // Sends the material's states: specular, colour sources, the device material, blending
    // (when on; ALPHABLENDENABLE is the caller's) and the opacity constant.
    virtual void Apply();

    void SetDiffuse(const Color& color);
    void SetAmbient(const Color& color);
    void SetSpecular(const Color& color);
    void SetEmissive(const Color& color);
    void SetPower(float power);
    const Color& GetDiffuse() const { return m_CDiffuse; }
    const Color& GetAmbient() const { return m_CAmbient; }
    const Color& GetSpecular() const { return m_CSpecular; }
    const Color& GetEmissive() const { return m_CEmissive; }
    float GetPower() const { return m_fPower; }
    const pallomir::gfx::Material& GetDeviceMaterial() const { return m_deviceMaterial; }

    float opacity = 1.0f;
    // How strongly bump maps tilt normals; the bump stage's value sets it when a scene loads.
    float bumpScale = 1.0f;
    // Set when the material's programs read tangents or binormals.
    bool needsTangents = false;

    std::uint32_t GetBlendOp() const { return m_uBlendOp; }
    std::uint32_t GetSrcBlend() const { return m_uSrcBlend; }
    std::uint32_t GetDestBlend() const { return m_uDestBlend; }
    void SetBlendOp(std::uint32_t op) { m_uBlendOp = op; }
    void SetSrcBlend(std::uint32_t blend) { m_uSrcBlend = blend; }
    void SetDestBlend(std::uint32_t blend) { m_uDestBlend = blend; }

    bool GetAlphaBlending() const { return m_byAlphaBlending != 0; }
    void SetAlphaBlending(bool on) { m_byAlphaBlending = on ? 1 : 0; }
    bool GetSpecularEnable() const { return m_bySpecularEnable != 0; }
    void SetSpecularEnable(bool on) { m_bySpecularEnable = on ? 1 : 0; }
    bool GetVertexColor() const { return m_byVertexColor != 0; }
    void SetVertexColor(bool on) { m_byVertexColor = on ? 1 : 0; }

    // Slots 0 to 6; null when empty.
    ShaderStage* GetShaderStage(unsigned slot) const
    {
        return slot < kStageSlots ? m_stages[slot].get() : nullptr;
    }
    // Puts a stage into the slot (replacing one there) and returns it.
    ShaderStage* SetShaderStage(unsigned slot, std::unique_ptr<ShaderStage> stage);
    // The stage of the lowest occupied slot, or null.
    ShaderStage* GetFirstShaderStage() const;

    // The vertex layout the material's shaders expect, when known.
    const std::vector<pallomir::gfx::VertexElement>& GetVertexElements() const { return m_vertexElements; }
    std::uint32_t GetVertexSize() const { return m_uVertexSize; }
    void SetVertexElements(std::vector<pallomir::gfx::VertexElement> elements, std::uint32_t vertexSize);

private:
    void RebuildDeviceMaterial();

    Color m_CDiffuse{0, 0, 0, 0};
    Color m_CAmbient{0, 0, 0, 0};
    Color m_CSpecular{0, 0, 0, 0};
    Color m_CEmissive{0, 0, 0, 0};
    float m_fPower = 0.0f;
    std::uint32_t m_uBlendOp = 1;   // add
    std::uint32_t m_uSrcBlend = 5;  // source alpha
    std::uint32_t m_uDestBlend = 6; // inverse source alpha
    std::uint8_t m_byAlphaBlending = 0;
    std::uint8_t m_bySpecularEnable = 0;
    std::uint8_t m_byVertexColor = 0;
    pallomir::gfx::Material m_deviceMaterial;
    std::array<std::unique_ptr<ShaderStage>, kStageSlots> m_stages;
    std::vector<pallomir::gfx::VertexElement> m_vertexElements;
    std::uint32_t m_uVertexSize = 0;
};

} // namespace quarn

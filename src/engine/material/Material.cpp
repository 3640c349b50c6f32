/*
 * Keeps a material's colours twice, as engine values and as the device's own struct, and sends
 * them out when something is drawn. Each colour or power setter refills the whole struct, so Apply
 * can hand it over without converting anything. Flags, blend factors and opacity have no such copy
 * and are read when Apply runs. A change therefore reaches the device only with the next Apply.
 * The shader stages are stored here, but Apply does not send them.
 */
#include "engine/material/Material.h"

#include "IO/CTQLog.h"
#include "engine/core/Core.h"

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

gfx::ColorValue ToDevice(const Color& color)
{
    return gfx::ColorValue{color.r, color.g, color.b, color.a};
}

} // namespace

// Fills the device struct at once, so an Apply before any setter sends zero colours and zero
// power.
Material::Material(const Tolvark::Data::CTQString& name) : Ressource(name)
{
    m_bLoaded = true;
    RebuildDeviceMaterial();
}

Material::~Material() = default;

std::uint32_t Material::GetSize() const
{
    // Leaves out the stages and vertex elements, which live on the heap.
    return sizeof(Material);
}

void Material::SetDiffuse(const Color& color)
{
    m_CDiffuse = color;
    RebuildDeviceMaterial();
}

void Material::SetAmbient(const Color& color)
{
    m_CAmbient = color;
    RebuildDeviceMaterial();
}

void Material::SetSpecular(const Color& color)
{
    m_CSpecular = color;
    RebuildDeviceMaterial();
}

void Material::SetEmissive(const Color& color)
{
    m_CEmissive = color;
    RebuildDeviceMaterial();
}

void Material::SetPower(float power)
{
    m_fPower = power;
    RebuildDeviceMaterial();
}

void Material::RebuildDeviceMaterial()
{
    m_deviceMaterial.diffuse = ToDevice(m_CDiffuse);
    m_deviceMaterial.ambient = ToDevice(m_CAmbient);
    m_deviceMaterial.specular = ToDevice(m_CSpecular);
    m_deviceMaterial.emissive = ToDevice(m_CEmissive);
    m_deviceMaterial.power = m_fPower;
}

ShaderStage* Material::SetShaderStage(unsigned slot, std::unique_ptr<ShaderStage> stage)
{
    // The stage is passed by value, so a slot of 7 or more destroys it on return.
    if (slot >= kStageSlots) return nullptr;
    // Destroys the stage that was in the slot, so pointers borrowed from it dangle. Passing null
    // empties the slot.
    m_stages[slot] = std::move(stage);
    return m_stages[slot].get();
}

ShaderStage* Material::GetFirstShaderStage() const
{
    for (const auto& stage : m_stages)
        if (stage) return stage.get();
    return nullptr;
}

void Material::SetVertexElements(std::vector<gfx::VertexElement> elements, std::uint32_t vertexSize)
{
    m_vertexElements = std::move(elements);
    m_uVertexSize = vertexSize;
}

void Material::Apply()
{
    Core& core = Core::Instance();
    const bool specular = GetSpecularEnable();
    core.TQSetRenderState(gfx::RS_SPECULARENABLE, specular ? 1 : 0);
    // With specular off, both registers keep what was last written to them.
    if (specular) {
        const float power[4] = {m_fPower, m_fPower, m_fPower, m_fPower};
        core.TQSetVSConstantFloat(15, power, 1);
        const float color[4] = {m_CSpecular.r, m_CSpecular.g, m_CSpecular.b, m_CSpecular.a};
        core.TQSetPSConstantFloat(1, color, 1);
    }
    const std::uint32_t source = GetVertexColor() ? gfx::MCS_COLOR1 : gfx::MCS_MATERIAL;
    core.TQSetRenderState(gfx::RS_COLORVERTEX, GetVertexColor() ? 1 : 0);
    core.TQSetRenderState(gfx::RS_DIFFUSEMATERIALSOURCE, source);
    core.TQSetRenderState(gfx::RS_SPECULARMATERIALSOURCE, source);
    core.TQSetRenderState(gfx::RS_AMBIENTMATERIALSOURCE, source);
    core.TQSetRenderState(gfx::RS_EMISSIVEMATERIALSOURCE, source);
    gfx::Device* device = core.GetDevice();
    // A failure is only logged; the blending and opacity below are still sent.
    if (!device || !gfx::Succeeded(device->SetMaterial(m_deviceMaterial)))
        Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set material!!!\r\n");
    if (GetAlphaBlending()) {
        core.TQSetRenderState(gfx::RS_BLENDOP, m_uBlendOp);
        core.TQSetRenderState(gfx::RS_SRCBLEND, m_uSrcBlend);
        core.TQSetRenderState(gfx::RS_DESTBLEND, m_uDestBlend);
    }
    const float opacityRegister[4] = {opacity, opacity, opacity, opacity};
    core.TQSetPSConstantFloat(9, opacityRegister, 1);
}

} // namespace quarn

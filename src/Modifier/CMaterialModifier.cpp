/*
 * Exposes a material's colours, texture passes, filters and blend modes as parameters. Connecting
 * a material points the outputs at it and reads its state into the parameters; from then on each
 * handler writes its own group of values back, and does nothing while no material is connected. A
 * pass that is switched off has its shader stage copied into the pass's aside member, from where
 * switching it on or disconnecting the material restores it.
 */
#include "Modifier/CMaterialModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "Modifier/TQBlendNames.h"
#include "engine/material/Material.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"

#include <memory>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The keys 0 to 3 are later passed to the texture's filter setters as they are, and callers select
// by the engine's FILTER constants, so the order of the names has to follow the engine's
// numbering.
void FillFilter(Data::CTQEnum& target, int selected)
{
    const char* names[] = {"Disable", "Point", "Linear", "Anisotropic"};
    for (int key = 0; key < 4; ++key)
        target.AddEntry(key, names[key]);
    target.SetKey(selected);
}

constexpr unsigned kReflection = 2; // index of the reflection pass in m_passes

} // namespace

CMaterialModifier::CMaterialModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::Material>();
    DeclareOutput(nullptr); // the connected material
    // These follow the material, so the first texture slot is output 1. The outputs are members of
    // this object, and their addresses are handed out here.
    for (TextureModifierData& slot : m_slots)
        DeclareOutput(&slot);
    FillFilter(m_CMinFilter, quarn::ITexture::FILTER_ANISOTROPIC);
    FillFilter(m_CMagFilter, quarn::ITexture::FILTER_LINEAR);
    FillFilter(m_CMipFilter, quarn::ITexture::FILTER_LINEAR);
    TQFillBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
    DeclareParams();
}

void CMaterialModifier::DeclareParams()
{
    using Self = CMaterialModifier;
    // Without a handler the parameter is made without notification, and a range passed along with
    // a null handler would be ignored.
    auto param = [this](CTQGizmo* group, Data::IObject* value, const char* name, void (Self::*handler)(),
                        const char* range = nullptr) {
        group->Add(handler ? (range ? new CTQParam(value, name, TQOnChange(this, handler), range)
                                    : new CTQParam(value, name, TQOnChange(this, handler)))
                           : new CTQParam(value, name));
    };
    auto* general = new CTQGizmo("General");
    AddParam(general);
    param(general, &m_CName, "Name", nullptr);
    param(general, &m_CAmbient, "Ambient Color", &Self::OnColors);
    param(general, &m_CDiffuse, "Diffuse Color", &Self::OnColors);
    param(general, &m_CSpecular, "Specular Color", &Self::OnColors);
    param(general, &m_CEmissive, "Emissive Color", &Self::OnColors);
    param(general, &m_CSpecularEnable, "Specular Enable", &Self::OnSpecular);
    param(general, &m_CDiffuseTarget, "RT for diffuse pass", &Self::OnRenderTarget);

    auto* special = new CTQGizmo("Special");
    AddParam(special);
    param(special, &m_CReflectionMix, "Reflection-Diffuse-Mix-Amount", &Self::OnSpecial, "[0.0,1.0]");
    param(special, &m_CBumpScale, "Bump Scale", &Self::OnSpecial, "[0.0,10.0]");

    auto* filtering = new CTQGizmo("Filtering");
    AddParam(filtering);
    param(filtering, &m_CMinFilter, "Minifying Filter", &Self::OnFilter);
    param(filtering, &m_CMagFilter, "Magnifying Filter", &Self::OnFilter);
    param(filtering, &m_CMipFilter, "Mipmap Filter", &Self::OnFilter);

    // Row i describes m_passes[i], so the table needs a row for each pass in the same order; the
    // reflection sits in row 2, where kReflection looks for it.
    const struct {
        const char* group;
        const char* map;
        const char* enabled;
        const char* filter;
    } passes[] = {{"Diffuse Pass", "Diffusemap", "Diffuse Enabled", kImageFilter},
                  {"Bump Pass", "Bumpmap", "Bump Enabled", kImageFilter},
                  {"Reflection Pass", "Reflectionmap", "Reflection Enabled", kCubeFilter},
                  {"Alpha Pass", "Alphamap", "Alpha Enabled", kImageFilter}};
    for (unsigned i = 0; i < m_passes.size(); ++i) {
        auto* group = new CTQGizmo(passes[i].group);
        AddParam(group);
        m_passes[i].map.SetRange(passes[i].filter);
        param(group, &m_passes[i].map, passes[i].map, &Self::OnMaps);
        param(group, &m_passes[i].enabled, passes[i].enabled, &Self::OnEnabled);
    }

    auto* blending = new CTQGizmo("Alpha Blending");
    AddParam(blending);
    param(blending, &m_CSrcBlend, "Source blend mode", &Self::OnBlend);
    param(blending, &m_CDestBlend, "Dest blend mode", &Self::OnBlend);
    param(blending, &m_CBlendOp, "Blend operation", &Self::OnBlend);
}

const CTQString& CMaterialModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CMaterialModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* material = slot == 0 ? dynamic_cast<quarn::Material*>(data) : nullptr;
    // Other slots and data that is no material end here, after the base has stored them, with the
    // current material untouched.
    if (!material) return;
    m_pMaterial = material;
    m_outputs[0] = material;
    // Each texture output keeps its kind and only changes the material it refers to.
    for (TextureModifierData& output : m_slots)
        output.Retarget(material, output.GetKind());
    ReadMaterial();
}

void CMaterialModifier::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pMaterial) {
        // The material goes back as it was found: passes switched off here come back.
        ReturnStagesSetAside();
        // The pointer is cleared only after the stages were returned, because ReturnStagesSetAside
        // writes through it without a check.
        m_pMaterial = nullptr;
        m_outputs[0] = nullptr;
        for (TextureModifierData& output : m_slots)
            output.Retarget(nullptr, output.GetKind());
    }
    CTQModifier::ClearInput(slot);
}

void CMaterialModifier::ReturnStagesSetAside()
{
    for (Pass& pass : m_passes)
        if (pass.aside) {
            // The material receives its own copy of the stage, and the one kept here is then
            // dropped so that it is not restored a second time.
            m_pMaterial->SetShaderStage(pass.kind, std::make_unique<quarn::ShaderStage>(*pass.aside));
            pass.aside.reset();
        }
}

void CMaterialModifier::ReadMaterial()
{
    // Needs a connected material; SetInput sets the pointer just before calling.
    const quarn::Material& material = *m_pMaterial;
    m_CName = material.GetName();
    m_CAmbient = material.GetAmbient();
    m_CDiffuse = material.GetDiffuse();
    m_CSpecular = material.GetSpecular();
    m_CEmissive = material.GetEmissive();
    m_CSpecularEnable = material.GetSpecularEnable();
    m_CBumpScale = material.bumpScale;
    // A material without a reflection stage leaves the mix amount at its previous value.
    if (quarn::ShaderStage* reflection = material.GetShaderStage(m_passes[kReflection].kind))
        m_CReflectionMix = reflection->GetValue();
    for (Pass& pass : m_passes) {
        // A missing stage shows as an empty map name and a pass that is switched off. Of a stage
        // that exists, only the texture name of layer 0 is shown.
        quarn::ShaderStage* stage = material.GetShaderStage(pass.kind);
        pass.map = stage ? stage->GetLayer(0).textureName.c_str() : "";
        pass.enabled = stage != nullptr;
        pass.aside.reset();
    }
    m_CSrcBlend.SetKey(int(material.GetSrcBlend()));
    m_CDestBlend.SetKey(int(material.GetDestBlend()));
    m_CBlendOp.SetKey(int(material.GetBlendOp()));
}

void CMaterialModifier::OnColors()
{
    if (!m_pMaterial) return;
    // One handler serves all four colours, so each is written again whichever of them was edited.
    m_pMaterial->SetAmbient(m_CAmbient);
    m_pMaterial->SetDiffuse(m_CDiffuse);
    m_pMaterial->SetSpecular(m_CSpecular);
    m_pMaterial->SetEmissive(m_CEmissive);
}

void CMaterialModifier::OnSpecular()
{
    if (m_pMaterial) m_pMaterial->SetSpecularEnable(m_CSpecularEnable);
}

void CMaterialModifier::OnRenderTarget()
{
    // A render target's picture is registered as a texture under the target's name.
    quarn::ShaderStage* stage =
        m_pMaterial ? m_pMaterial->GetShaderStage(TextureModifierData::kDiffuse) : nullptr;
    // An empty name keeps the present texture, and with the diffuse pass switched off there is no
    // stage to change.
    if (stage && !m_CDiffuseTarget.IsEmpty()) stage->SetTextureName(0, m_CDiffuseTarget);
}

void CMaterialModifier::OnSpecial()
{
    if (!m_pMaterial) return;
    // The bump scale is kept in two places, the material and its bump stage. The material's value
    // is written even if the stage is absent.
    m_pMaterial->bumpScale = m_CBumpScale;
    if (quarn::ShaderStage* bump = m_pMaterial->GetShaderStage(TextureModifierData::kBump))
        bump->SetValue(m_CBumpScale);
    if (quarn::ShaderStage* reflection = m_pMaterial->GetShaderStage(TextureModifierData::kEnvironment))
        reflection->SetValue(m_CReflectionMix);
}

void CMaterialModifier::OnFilter()
{
    quarn::TextureManager* manager = quarn::GetTextureManager();
    if (!m_pMaterial || !manager) return;
    // Goes through all stage slots of the material, not just the passes offered as parameters.
    // Slots without a stage, or whose texture the manager does not find, are skipped.
    for (unsigned slot = 0; slot < quarn::Material::kStageSlots; ++slot) {
        quarn::ShaderStage* stage = m_pMaterial->GetShaderStage(slot);
        quarn::ITexture* texture = stage ? manager->FindRessource(stage->GetLayer(0).textureName) : nullptr;
        if (!texture) continue;
        // Filters are set on the texture found by name and not on the stage, so everything else
        // using that texture object sees the change as well.
        texture->SetMinFilter(std::uint32_t(m_CMinFilter.GetKey()));
        texture->SetMagFilter(std::uint32_t(m_CMagFilter.GetKey()));
        texture->SetMipFilter(std::uint32_t(m_CMipFilter.GetKey()));
    }
}

void CMaterialModifier::OnMaps()
{
    if (!m_pMaterial) return;
    for (Pass& pass : m_passes) {
        const CTQString name = pass.map;
        quarn::ShaderStage* stage = m_pMaterial->GetShaderStage(pass.kind);
        const CTQString shown = stage ? stage->GetLayer(0).textureName : CTQString();
        // The handler does not know which map was edited, so it compares each name with the one in
        // use. If only the bump map goes from "a" to "b", the diffuse name still equals the shown
        // one and is not loaded again. An empty name does not remove a texture, and a pass that is
        // set aside is left alone.
        if (name.IsEmpty() || name == shown || pass.aside) continue;
        TextureModifierData(m_pMaterial, pass.kind).LoadTexture(name);
    }
}

void CMaterialModifier::OnEnabled()
{
    if (!m_pMaterial) return;
    // Only a mismatch between switch and material leads to action: off with a stage present sets
    // the stage aside, on with a stage set aside brings it back. Other combinations change
    // nothing, so one handler can serve all the switches.
    for (Pass& pass : m_passes) {
        quarn::ShaderStage* stage = m_pMaterial->GetShaderStage(pass.kind);
        if (!pass.enabled && stage) {
            // The copy has to be made first, since the next call takes the stage away from the
            // material and the pointer must not be used after it.
            pass.aside = *stage;
            m_pMaterial->SetShaderStage(pass.kind, nullptr);
        } else if (pass.enabled && pass.aside) {
            m_pMaterial->SetShaderStage(pass.kind, std::make_unique<quarn::ShaderStage>(*pass.aside));
            pass.aside.reset();
        }
    }
}

void CMaterialModifier::OnBlend()
{
    if (!m_pMaterial) return;
    // The keys are passed on as the engine's own blend numbers, the reverse of ReadMaterial, which
    // selects the entries by the numbers found in the material.
    m_pMaterial->SetSrcBlend(std::uint32_t(m_CSrcBlend.GetKey()));
    m_pMaterial->SetDestBlend(std::uint32_t(m_CDestBlend.GetKey()));
    m_pMaterial->SetBlendOp(std::uint32_t(m_CBlendOp.GetKey()));
}

/*
 * Reads and writes the material records of a scene file: colours, blending settings and one
 * optional shader stage per slot. Read hands effect materials to a registered reader and builds
 * plain ones itself, passing each stage through AdjustStage, which may swap the shader name and
 * bake an alpha map. Write emits the plain form with the same version tests. The format has no
 * field tags, so the readers and writers here must change in step.
 */
#include "engine/scene/MaterialRecord.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderStage.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>
#include <cmath>

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

namespace {

// A static inside the function is built at first use, so a reader can be registered during
// start-up in whatever order the units initialise. It is empty until SetEffectReader is called.
MaterialRecord::EffectReader& EffectReaderSlot()
{
    static MaterialRecord::EffectReader reader;
    return reader;
}

Color ReadColor(QrnReader& in, int version)
{
    if (version > 30) {
        // Separate declarators are evaluated left to right; calls placed directly as arguments of
        // Color would have no fixed order.
        const float r = in.Float(), g = in.Float(), b = in.Float(), a = in.Float();
        return Color(r, g, b, a);
    }
    // Older files pack the colour into one number with alpha in the top byte: 0x80FF0000 gives red
    // 1, green and blue 0 and alpha 128/255, about 0.5.
    const std::uint32_t packed = in.U32();
    return Color(float(packed >> 16 & 0xFF) / 255.0f, float(packed >> 8 & 0xFF) / 255.0f,
                 float(packed & 0xFF) / 255.0f, float(packed >> 24) / 255.0f);
}

void WriteColor(QrnWriter& out, const Color& c, int version)
{
    if (version > 30) {
        out.Float(c.r), out.Float(c.g), out.Float(c.b), out.Float(c.a);
        return;
    }
    out.U32(Color::Pack(c.r, c.g, c.b, c.a));
}

bool IsTextured(const ShaderStage& stage, unsigned layer)
{
    return !stage.GetLayer(layer).textureName.Str().empty();
}

std::unique_ptr<ShaderStage> ReadStage(QrnReader& in)
{
    // The count is checked before it drives the loops below, so a damaged one throws instead of
    // reading on.
    const std::int32_t layers = in.I32();
    if (layers < 0 || layers > std::int32_t(MaterialRecord::kMaxLayers))
        throw CTQException("[quarn][importer]: A shader stage with " + std::to_string(layers) +
                           " layers (at most 8).");
    auto stage = std::make_unique<ShaderStage>();
    stage->SetValue(in.Float());
    // The device has eight texture stages; a stage keeps the layers it can hold.
    const unsigned kept = std::min(unsigned(layers), ShaderStage::kMaxLayers);
    stage->SetLayerCount(kept);
    TextureManager* textures = GetTextureManager();
    for (std::int32_t i = 0; i < layers; ++i) {
        // Read even for a layer that is dropped, to keep the stream in step.
        const std::string name = in.String();
        if (unsigned(i) >= kept) continue;
        stage->SetTextureName(unsigned(i), name);
        if (!name.empty() && textures) textures->RequestRessource(name);
    }
    // The colour triples of all layers come first, then the alpha triples: two layers are stored
    // as colour 0, colour 1, alpha 0, alpha 1.
    for (int pass = 0; pass < 2; ++pass)
        for (std::int32_t i = 0; i < layers; ++i) {
            const std::uint32_t op = in.U32(), a1 = in.U32(), a2 = in.U32();
            if (unsigned(i) >= kept) continue;
            ShaderLayer& layer = stage->GetLayer(unsigned(i));
            (pass == 0 ? layer.colorOp : layer.alphaOp) = op;
            (pass == 0 ? layer.colorArg1 : layer.alphaArg1) = a1;
            (pass == 0 ? layer.colorArg2 : layer.alphaArg2) = a2;
        }
    stage->SetUsesShaders(in.U8() != 0);
    stage->SetShaderName(in.String());
    // Passes over the three integers that WriteStage puts at the end of a stage.
    in.Skip(12);
    return stage;
}

// Mirrors ReadStage: count, value, names, colour triples, alpha triples, shader. The count is that
// of the layers kept, so layers dropped in reading are not written back.
void WriteStage(QrnWriter& out, const ShaderStage& stage)
{
    const unsigned layers = stage.GetLayerCount();
    out.I32(std::int32_t(layers));
    out.Float(stage.GetValue());
    for (unsigned i = 0; i < layers; ++i)
        out.String(stage.GetLayer(i).textureName.Str());
    for (unsigned i = 0; i < layers; ++i) {
        const ShaderLayer& l = stage.GetLayer(i);
        out.U32(l.colorOp), out.U32(l.colorArg1), out.U32(l.colorArg2);
    }
    for (unsigned i = 0; i < layers; ++i) {
        const ShaderLayer& l = stage.GetLayer(i);
        out.U32(l.alphaOp), out.U32(l.alphaArg1), out.U32(l.alphaArg2);
    }
    out.U8(stage.UsesShaders() ? 1 : 0);
    out.String(stage.GetShaderName().Str());
    out.I32(3), out.I32(3), out.I32(3);
}

// Replaces the stage's textures by one map combining colour and alpha. With two textured layers,
// layer 0 gives the colour and layer 1 the alpha; with one, the same texture serves as both.
// Without a texture manager, a device or one to two textured layers it changes nothing.
void BuildAlphaMap(Material& material, ShaderStage& stage, unsigned textured)
{
    TextureManager* textures = GetTextureManager();
    if (!textures || !Core::Instance().GetDevice() || textured == 0 || textured > 2) return;
    // Set before CreateAlphaMap, which takes the diffuse colour as an argument.
    if (textured == 2) material.SetDiffuse(Color(1, 1, 1, 1));
    ITexture* diffuse = textures->FindRessource(stage.GetLayer(0).textureName);
    ITexture* alpha = textured == 2 ? textures->FindRessource(stage.GetLayer(1).textureName) : diffuse;
    if (!diffuse || !alpha) return;
    try {
        ITexture* map = textures->CreateAlphaMap(diffuse, alpha, material.GetDiffuse());
        if (!map) return;
        map->SetAddressU(1);
        map->SetAddressV(1);
        stage.SetTextureName(0, map->GetName());
        // The second texture's alpha is now part of the map, so its layer is dropped.
        if (textured == 2) {
            stage.SetTextureName(1, "");
            stage.SetLayerCount(1);
        }
    } catch (const CTQException& e) {
        // A failed map doesn't stop the load: the error is logged and the stage keeps its
        // textures.
        Tolvark::IO::CTQLog::Instance().Error(std::string(e.what()) + "\r\n");
    }
}

} // namespace

void MaterialRecord::SetEffectReader(EffectReader reader)
{
    EffectReaderSlot() = std::move(reader);
}

// Fits a freshly read stage to its slot. Slots 1 and 6 get a per-pixel or alpha-map shader in
// place of a generic one, slot 6 also gets its alpha map, and slot 2 passes its value on as the
// bump scale.
void MaterialRecord::AdjustStage(Material& material, unsigned slot, ShaderStage& stage)
{
    unsigned textured = 0;
    for (unsigned i = 0; i < stage.GetLayerCount(); ++i)
        if (IsTextured(stage, i)) ++textured;
    if (slot == 1 || slot == 6) {
        const Tolvark::Data::CTQString& name = stage.GetShaderName();
        // Any name containing "light" counts as generic too, so a shader called "pointlight.vsh"
        // would be replaced; other names are kept.
        const bool generic = name.Str().empty() || name.EqualsText("amb_diffuse.vsh") ||
                             name.EqualsText("default") || name.Str().find("light") != std::string::npos;
        if (generic) {
            stage.SetUsesShaders(true);
            if (textured == 0)
                stage.SetShaderName("amb_diffuse_perpixel.vsh");
            else if (slot == 1)
                stage.SetShaderName("amb_diffuse_perpixel_tex.vsh");
            else
                stage.SetShaderName(textured == 1 ? "alphamap_notex.vsh" : "alphamap.vsh");
        }
    }
    // The count was taken before this call, which may itself reduce the stage to one layer.
    if (slot == 6) BuildAlphaMap(material, stage, textured);
    if (slot == 2) material.bumpScale = stage.GetValue();
}

std::unique_ptr<Material> MaterialRecord::Read(QrnReader& in, const QrnContext& context)
{
    // Files up to version 26 have no type number and start directly with the name.
    if (context.version > 26) {
        const std::int32_t type = in.I32();
        if (type == kEffect) {
            if (!EffectReaderSlot())
                throw CTQException(
                    "[quarn][importer]: The file holds an effect material, and this build reads "
                    "none.");
            // The effect reader takes over just after the type number, which is already consumed.
            return EffectReaderSlot()(in, context);
        }
        if (type != kPlain)
            throw CTQException(
                "[quarn][importer]: Unknown material type encountered...too old engine version?");
    }
    auto material = std::make_unique<Material>(in.String());
    material->SetDiffuse(ReadColor(in, context.version));
    material->SetAmbient(ReadColor(in, context.version));
    material->SetSpecular(ReadColor(in, context.version));
    material->SetEmissive(ReadColor(in, context.version));
    material->SetPower(in.Float());
    material->opacity = in.Float();
    material->needsTangents = in.U8() != 0;
    material->SetAlphaBlending(in.U8() != 0);
    material->SetSpecularEnable(in.U8() != 0);
    material->SetVertexColor(in.U8() != 0);
    material->SetBlendOp(in.U32());
    material->SetSrcBlend(in.U32());
    material->SetDestBlend(in.U32());
    for (unsigned slot = 0; slot < Material::kStageSlots; ++slot) {
        // One byte a slot tells whether a stage follows; an empty slot takes nothing more.
        if (!in.U8()) continue;
        // The material takes ownership first, and the adjustment then works on the stage in its
        // slot.
        ShaderStage* stage = material->SetShaderStage(slot, ReadStage(in));
        AdjustStage(*material, slot, *stage);
    }
    return material;
}

// Writes the material as it stands in memory. After a Read that means the shader names and
// alpha-map texture chosen by AdjustStage, not those first read.
void MaterialRecord::Write(QrnWriter& out, const Material& material, const QrnContext& context)
{
    if (context.version > 26) out.I32(kPlain);
    out.String(material.GetName().Str());
    WriteColor(out, material.GetDiffuse(), context.version);
    WriteColor(out, material.GetAmbient(), context.version);
    WriteColor(out, material.GetSpecular(), context.version);
    WriteColor(out, material.GetEmissive(), context.version);
    out.Float(material.GetPower());
    out.Float(material.opacity);
    out.U8(material.needsTangents ? 1 : 0);
    out.U8(material.GetAlphaBlending() ? 1 : 0);
    out.U8(material.GetSpecularEnable() ? 1 : 0);
    out.U8(material.GetVertexColor() ? 1 : 0);
    out.U32(material.GetBlendOp());
    out.U32(material.GetSrcBlend());
    out.U32(material.GetDestBlend());
    for (unsigned slot = 0; slot < Material::kStageSlots; ++slot) {
        const ShaderStage* stage = material.GetShaderStage(slot);
        out.U8(stage ? 1 : 0);
        if (stage) WriteStage(out, *stage);
    }
}

} // namespace quarn

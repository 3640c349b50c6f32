/*
 * Sets up the one-layer material that a textured picture draws with. The texture name is kept in
 * layer 0 of the base stage, so setting and reading it both go through that stage.
 */
#include "engine/scene/BillBoard.h"

#include "engine/material/Material.h"
#include "platform/gfx/GfxEnums.h"

namespace gfx = pallomir::gfx;

namespace quarn {

BillBoard::BillBoard() : m_pOwnMaterial(std::make_unique<Material>(kMaterialName))
{
    auto stage = std::make_unique<ShaderStage>();
    ShaderLayer& layer = stage->GetLayer(0);
    layer.colorOp = gfx::TOP_MODULATE;
    // On the first layer the current colour is the diffuse one, so this multiplies vertex colour
    // by texture.
    layer.colorArg1 = gfx::TA_CURRENT;
    layer.colorArg2 = gfx::TA_TEXTURE;
    layer.alphaOp = gfx::TOP_MODULATE;
    layer.alphaArg1 = gfx::TA_DIFFUSE;
    layer.alphaArg2 = gfx::TA_TEXTURE;
    stage->SetLayerCount(1);
    m_pOwnMaterial->SetShaderStage(Material::kBaseStage, std::move(stage));
    // A borrowed pointer; m_pOwnMaterial keeps the ownership.
    m_pMaterial = m_pOwnMaterial.get();
}

BillBoard::~BillBoard() = default;

ShaderStage& BillBoard::GetStage() const
{
    return *m_pOwnMaterial->GetShaderStage(Material::kBaseStage);
}

void BillBoard::SetTexture(const Tolvark::Data::CTQString& name)
{
    GetStage().SetTextureName(0, name);
}

const Tolvark::Data::CTQString& BillBoard::GetTextureName() const
{
    return GetStage().GetLayer(0).textureName;
}

} // namespace quarn

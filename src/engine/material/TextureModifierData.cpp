/*
 * Reads and replaces the texture named by the first layer of one material stage. The stage is
 * looked up afresh on each call, so a Retarget takes effect at once.
 */
#include "engine/material/TextureModifierData.h"

#include "engine/material/Material.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"

#include <memory>

using Tolvark::Data::CTQString;

quarn::ShaderStage* TextureModifierData::Stage() const
{
    return m_pMaterial ? m_pMaterial->GetShaderStage(m_uKind) : nullptr;
}

CTQString TextureModifierData::GetTextureName() const
{
    quarn::ShaderStage* stage = Stage();
    return stage ? stage->GetLayer(0).textureName : CTQString();
}

bool TextureModifierData::LoadTexture(const CTQString& name)
{
    if (!m_pMaterial || name.IsEmpty()) return false;
    quarn::TextureManager* manager = quarn::GetTextureManager();
    // Everything that can fail comes before the stage is touched, which leaves the slot as it was
    // on a false return.
    if (!manager || !manager->RequestRessource(name)) return false;
    quarn::ITexture* texture = manager->GetRessource(name);
    if (!texture || !texture->Load()) return false;
    quarn::ShaderStage* stage = Stage();
    // A material without that stage gains one, so that the texture is drawn.
    if (!stage) stage = m_pMaterial->SetShaderStage(m_uKind, std::make_unique<quarn::ShaderStage>());
    // A new stage starts with one layer in use, so naming layer 0 is enough.
    stage->SetTextureName(0, name);
    return true;
}

void TextureModifierData::Update(float) {}

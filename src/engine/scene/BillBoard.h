#pragma once
// A textured screen picture with a material of its own, "BILLBOARD_OWN_MATERIAL": one
// shader stage (in the base slot) whose first layer modulates the vertex colour with the
// texture, in colour and in alpha. The picture is the stage's first texture, or the colour
// texture of a source render target when one is set.
#include "Data/CTQString.h"
#include "engine/scene/IEffect.h"
#include "engine/scene/SceneObject.h"

#include <memory>

namespace quarn {

class Material;
class ShaderStage;

class BillBoard : public SceneObject, public IEffect {
public:
    static constexpr const char* kMaterialName = "BILLBOARD_OWN_MATERIAL";

    BillBoard();
    ~BillBoard() override;

    Material& GetOwnMaterial() const { return *m_pOwnMaterial; }
    ShaderStage& GetStage() const;

    // The name of the texture shown (looked up in the texture manager when drawing).
    void SetTexture(const Tolvark::Data::CTQString& name);
    const Tolvark::Data::CTQString& GetTextureName() const;

    // A render target whose picture is shown instead of the named texture, or none.
    void SetSourceRenderTarget(RenderTarget* target) { m_pSourceTarget = target; }
    RenderTarget* GetSourceRenderTarget() const { return m_pSourceTarget; }

private:
    std::unique_ptr<Material> m_pOwnMaterial;
    RenderTarget* m_pSourceTarget = nullptr;
};

} // namespace quarn

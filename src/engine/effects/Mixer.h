#pragma once
// Two pictures combined by an effect file: the first input target is bound to
// INPUT_TEXTURE1, the second to INPUT_TEXTURE2, and every pass of the effect's first
// technique draws a quad over the destination. It reads exactly its inputs (no grabbing).
#include "Data/CTQString.h"
#include "engine/effects/PostProcessingFX.h"
#include "engine/scene/IEffect.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class VertexBuffer;
}

namespace quarn::fx {
class FXMaterial;
}

namespace quarn {

class Mixer : public IEffect {
public:
    static constexpr const char* kRefused =
        "Mixer: Material was tried to set, Mixer does not accept external materials.";

    Mixer(std::uint32_t width, std::uint32_t height);
    ~Mixer() override;

    // Throws the material's CTQException when the file cannot be loaded; nothing changes then.
    void LoadEffect(const Tolvark::Data::CTQString& fileName);
    bool IsEffectLoaded() const;
    fx::FXMaterial& GetFXMaterial() const { return *m_pFX; }

    // Either may be none; an input left out keeps its texture bound from before.
    void SetInputs(RenderTarget* first, RenderTarget* second);
    RenderTarget* GetInput(int index) const { return m_pInputs[index]; }
    // The quad covers the whole destination of that size, half a pixel to the left and down.
    void SetGeometry(std::uint32_t width, std::uint32_t height);
    const PostQuadVertex* GetQuad() const { return m_quad; }

    // Refused: the effect file is the mixer's material.
    void SetMaterial(Material* material) override;
    void Render(float seconds) override;

private:
    bool EnsureQuad();

    RenderTarget* m_pInputs[2] = {nullptr, nullptr};
    std::unique_ptr<fx::FXMaterial> m_pFX;
    int m_iTechnique = 0;
    pallomir::gfx::Matrix m_world;
    float m_fInvWidth = 0, m_fInvHeight = 0;
    PostQuadVertex m_quad[4];
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pQuad;
    bool m_bQuadDirty = true;
};

} // namespace quarn

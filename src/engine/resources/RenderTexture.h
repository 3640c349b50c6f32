#pragma once
// The texture face of a render target: registered under the target's name so that
// materials and overlays sample it like any image. Its device texture is the colour
// texture of a Core render-target slot; it never loads and owns nothing.
#include "engine/resources/ITexture.h"

namespace quarn {

class RenderTexture : public ITexture {
public:
    RenderTexture(const Tolvark::Data::CTQString& name, int slot);
    ~RenderTexture() override;

    // True while the slot holds a target.
    bool Load() override;
    void Unload() override {}
    pallomir::gfx::Texture* GetDeviceTexture() override;
    std::uint32_t GetSize() const override;

    int GetSlot() const { return m_iSlot; }

private:
    int m_iSlot;
};

} // namespace quarn

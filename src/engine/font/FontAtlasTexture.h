#pragma once
// A font's atlas as a texture of the texture manager: 16-bit A4R4G4B4 texels, one level.
// The texels are kept so that the device texture can be made where the device is current
// (the first draw) and made again after an Unload; a font may be built on a thread that
// must not touch the device.
#include "engine/resources/ITexture.h"

#include <cstdint>
#include <vector>

namespace quarn {

class FontAtlasTexture : public ITexture {
public:
    // `texels` holds width x height values, rows top first.
    FontAtlasTexture(const Tolvark::Data::CTQString& name, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint16_t> texels);
    ~FontAtlasTexture() override;

    // Makes the device texture from the kept texels; false when there is no device or it
    // refuses the texture.
    bool Load() override;
    // Loads on demand: the first draw makes the device texture.
    pallomir::gfx::Texture* GetDeviceTexture() override;

    const std::vector<std::uint16_t>& GetTexels() const { return m_texels; }

private:
    std::vector<std::uint16_t> m_texels;
};

} // namespace quarn

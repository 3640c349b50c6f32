/*
 * Keeps an atlas's texels in memory and builds a 16-bit device texture from them on demand. The
 * constructor only records size, format and sampling, so it touches no device; GetDeviceTexture
 * calls Load the first time, and again whenever the device texture is gone.
 */
#include "engine/font/FontAtlasTexture.h"

#include "engine/core/Core.h"
#include "platform/gfx/Texture.h"

#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

FontAtlasTexture::FontAtlasTexture(const Tolvark::Data::CTQString& name, std::uint32_t width,
                                   std::uint32_t height, std::vector<std::uint16_t> texels)
    : ITexture(name), m_texels(std::move(texels))
{
    m_uWidth = width;
    m_uHeight = height;
    m_uLevels = 1;
    m_uFormat = gfx::TQFMT_A4R4G4B4;
    m_uPool = POOL_MANAGED;
    // Glyph cells are padded, but a filtered sample at the atlas border must not reach the
    // opposite side.
    m_uAddressU = ADDRESS_CLAMP;
    m_uAddressV = ADDRESS_CLAMP;
    m_uMinFilter = FILTER_LINEAR;
}

FontAtlasTexture::~FontAtlasTexture() = default;

bool FontAtlasTexture::Load()
{
    if (m_pDeviceTexture) return true;
    Core& core = Core::Instance();
    if (!core.GetDevice()) return false;
    std::unique_ptr<gfx::Texture> texture = core.TQCreateTexture(m_uWidth, m_uHeight, 1, gfx::TQFMT_A4R4G4B4);
    if (!texture) return false;
    gfx::LockedRect locked{};
    if (!gfx::Succeeded(texture->LockRect(0, &locked, nullptr, 0)) || !locked.bits) return false;
    auto* row = static_cast<std::uint8_t*>(locked.bits);
    // Rows are copied one by one because the locked pitch may exceed a row's own bytes: 256 texels
    // take 512 bytes, and the rest of the pitch is skipped.
    for (std::uint32_t y = 0; y < m_uHeight; ++y, row += locked.pitch)
        std::memcpy(row, m_texels.data() + std::size_t{y} * m_uWidth, std::size_t{m_uWidth} * 2);
    texture->UnlockRect(0);
    // The size is held across Adopt so that it still matches m_texels, which a later Load indexes
    // with it.
    const std::uint32_t width = m_uWidth, height = m_uHeight;
    Adopt(std::move(texture));
    m_uWidth = width;
    m_uHeight = height;
    return true;
}

gfx::Texture* FontAtlasTexture::GetDeviceTexture()
{
    if (!m_pDeviceTexture) Load();
    return m_pDeviceTexture.get();
}

} // namespace quarn

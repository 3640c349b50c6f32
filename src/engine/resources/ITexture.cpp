/*
 * Holds what the texture classes share: ownership of the device texture, the facts read from it,
 * and access to the data file. Derived classes pass a decoder to LoadDataFile() and hand the
 * finished texture to Adopt(). Wherever a held texture is replaced or released, the stage textures
 * are unbound first, so that no stage keeps pointing at it.
 */
#include "engine/resources/ITexture.h"

#include "DemoSys/CTQStreamDispatcher.h"
#include "engine/resources/TQTextureImages.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <exception>

namespace quarn {

ITexture::ITexture(const Tolvark::Data::CTQString& name) : Ressource(name) {}

ITexture::~ITexture()
{
    if (m_pDeviceTexture) TQUnbindStageTextures();
}

std::uint32_t ITexture::GetSize() const
{
    if (m_uWidth == 0 || m_uHeight == 0) return 0;
    const pallomir::gfx::PixelFormat& pixel = pallomir::gfx::LookupPixelFormat(m_uFormat);
    const std::uint32_t levels = std::max(1u, m_uLevels);
    std::uint64_t bytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        // Sides shrink separately and stop at 1: level 7 of a 256 by 64 texture counts as 2 by 1.
        const std::uint32_t w = std::max(1u, m_uWidth >> level), h = std::max(1u, m_uHeight >> level);
        bytes += pixel.supported ? pixel.LevelSize(w, h) : std::uint64_t(w) * h * 4;
    }
    if (IsCube()) bytes *= 6;
    // The sum runs in 64 bits and is capped instead of wrapping round.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

void ITexture::Unload()
{
    if (m_pDeviceTexture) TQUnbindStageTextures();
    m_pDeviceTexture.reset();
    // Dimensions and format stay, so GetSize() still answers for the texture just released.
    m_bLoaded = false;
}

pallomir::gfx::Texture* ITexture::GetDeviceTexture()
{
    return m_pDeviceTexture.get();
}

bool ITexture::LoadDataFile(const std::function<bool(const void*, std::size_t)>& decode, std::string& failure)
{
    auto& dispatcher = Tolvark::DemoSys::CTQStreamDispatcher::Instance();
    try {
        dispatcher.Open(m_CName.c_str());
        const char* data = dispatcher.GetData();
        const int length = dispatcher.GetDataLength();
        // The decoder must run before Close(), while the dispatcher still holds the data. If it
        // returns false, failure stays untouched, which tells callers the file itself was
        // readable.
        const bool loaded = data && length > 0 && decode(data, static_cast<std::size_t>(length));
        dispatcher.Close();
        if (data && length > 0) return loaded;
        failure = "the file is empty or missing";
    } catch (const std::exception& error) {
        failure = *error.what() ? error.what() : "the file could not be read";
        // Closing may throw again after a failed open; the first error is the one reported.
        try {
            dispatcher.Close();
        } catch (const std::exception&) {
        }
    }
    return false;
}

void ITexture::Adopt(std::unique_ptr<pallomir::gfx::Texture> texture)
{
    if (m_pDeviceTexture) TQUnbindStageTextures();
    m_pDeviceTexture = std::move(texture);
    if (!m_pDeviceTexture) return;
    // Taken from the device texture itself, so the fields describe what was really created.
    m_uWidth = m_pDeviceTexture->Width();
    m_uHeight = m_pDeviceTexture->Height();
    m_uLevels = m_pDeviceTexture->LevelCount();
    m_uFormat = m_pDeviceTexture->Format();
    m_uPool = m_pDeviceTexture->PoolKind();
    m_byCube = m_pDeviceTexture->IsCube() ? 1 : 0;
    m_bLoaded = true;
}

} // namespace quarn

/*
 * Turns file bytes, embedded bytes or computed pixels into a device texture. Load chooses the
 * source, LoadFromMemory decodes and prepares bytes, and both ways end in CreateDevice. That
 * method adopts a new device texture only after it has been filled, so a failure there leaves the
 * one held before in place. After a first success GetDeviceTexture can load again from the same
 * source.
 */
#include "engine/resources/Texture.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/core/Core.h"
#include "engine/resources/TQTextureImages.h"
#include "engine/resources/TQTextureLog.h"
#include "platform/gfx/GfxEnums.h"
#include "platform/image/TQImageDecoder.h"

namespace quarn {

namespace img = Tolvark::Platform;
namespace gfx = pallomir::gfx;

Texture::Texture(const Tolvark::Data::CTQString& name) : ITexture(name) {}

Texture::~Texture() = default;

bool Texture::Load()
{
    if (m_bLoaded) return true;
    // Kept pixels come before embedded bytes, and those before the data file, so a computed
    // texture never looks for a file of its name.
    if (m_pGenerated) return CreateDevice(*m_pGenerated, m_pGenerated->GetLevels());
    if (m_pEmbedded) return LoadFromMemory(m_pEmbedded, m_uEmbeddedSize);
    std::string failure;
    if (LoadDataFile([this](const void* data, std::size_t size) { return LoadFromMemory(data, size); },
                     failure))
        return true;
    if (!failure.empty())
        TQTextureError("[quarn][texture]: Could not load texture " + m_CName.Str() + ": " + failure);
    return false;
}

bool Texture::LoadFromMemory(const void* data, std::size_t size)
{
    img::TQImageResult decoded = img::TQDecodeImage(data, size);
    std::string error = decoded.error;
    img::CTQImage prepared;
    Core& core = Core::Instance();
    const bool keepCompressed = core.GetDevice() && core.GetDevice()->Caps().compressedDxt;
    // The prepared image decides the level count, because small pictures run out of sides: 4x4
    // gives only 3 levels (4, 2, 1), not 5.
    if (decoded.Ok() && TQPrepareTextureImage(decoded.image, kLoadedLevels, keepCompressed, prepared, error))
        return CreateDevice(prepared, prepared.GetLevels());
    TQTextureError("[quarn][texture]: Failed to create texture " + m_CName.Str() + " from file: " + error);
    return false;
}

bool Texture::LoadFromEmbedded(const void* data, std::size_t size)
{
    m_pEmbedded = data;
    m_uEmbeddedSize = size;
    // Load returns at once for a loaded texture, so the old one must go before the new source can
    // be used.
    Unload();
    return Load();
}

bool Texture::CreateFromImage(const img::CTQImage& image)
{
    m_pGenerated = std::make_unique<img::CTQImage>(image);
    Unload();
    return Load();
}

bool Texture::CreateEmpty(std::uint32_t width, std::uint32_t height)
{
    return CreateFromImage(img::CTQImage(img::TQFMT_A8R8G8B8, width, height));
}

bool Texture::CreateDevice(const img::CTQImage& image, std::uint32_t levels)
{
    std::unique_ptr<gfx::Texture> texture =
        Core::Instance().TQCreateTexture(image.GetWidth(), image.GetHeight(), levels, image.GetFormat());
    if (!texture) return false;
    if (!TQUploadImage(image, *texture)) {
        TQTextureError("[quarn][texture]: Could not fill texture " + m_CName.Str() + ".");
        return false;
    }
    Adopt(std::move(texture));
    m_bReloadable = true;
    return true;
}

gfx::Texture* Texture::GetDeviceTexture()
{
    // A texture that has never loaded is not tried again here, which avoids opening a missing file
    // at each request.
    if (!m_bLoaded && m_bReloadable) Load();
    return m_pDeviceTexture.get();
}

bool Texture::WarmUp()
{
    if (!Load()) return false;
    Core& core = Core::Instance();
    gfx::Device* device = core.GetDevice();
    if (!device) return true;
    const bool openScene = !core.IsInScene();
    // The texture is loaded by now, so a scene that cannot be opened only skips the drawing and
    // still counts as success.
    if (openScene && core.TQBeginRender(false) < 0) return true;
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    core.TQSetTexture(0, m_pDeviceTexture.get());
    core.TQSetFVF(gfx::FVF_XYZ | gfx::FVF_DIFFUSE | gfx::FVF_TEX1);
    core.TQFlushStates();
    // A triangle without area: the texture and the program get ready, no pixel changes.
    const float vertices[3][6] = {};
    // The stride is 24 bytes: 12 for the position, 4 for the colour and 8 for one pair of texture
    // coordinates.
    device->DrawPrimitiveUP(gfx::PT_TRIANGLELIST, 1, vertices, sizeof vertices[0]);
    core.TQSetStreamSource(0, nullptr, 0);
    if (openScene) core.TQEndRender(false, nullptr);
    return true;
}

} // namespace quarn

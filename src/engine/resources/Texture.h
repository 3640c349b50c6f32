#pragma once
// A 2D texture loaded from an image file of the current input (JPEG, PNG, TGA, BMP, DDS),
// or made from pixels the engine computed (empty textures, alpha maps), which it keeps so
// that it can load again after an Unload.
#include "engine/resources/ITexture.h"

#include <cstddef>
#include <memory>

namespace Tolvark::Platform {
class CTQImage;
} // namespace Tolvark::Platform

namespace quarn {

class Texture : public ITexture {
public:
    // Mip levels a loaded image gets.
    static constexpr std::uint32_t kLoadedLevels = 5;

    explicit Texture(const Tolvark::Data::CTQString& name);
    ~Texture() override;

    // Opens the name through the data-file opener and creates the texture from the file.
    // A missing or broken file is logged and gives false; a texture that was loaded stays.
    bool Load() override;
    // Loads again on demand after an Unload that followed a successful load.
    pallomir::gfx::Texture* GetDeviceTexture() override;

    // Creates the texture from an image file held in memory: sides from the file rounded up
    // to powers of two, 5 mip levels, the file's format (compressed data stays compressed
    // when the device samples it). False, logged, when the data is not an image.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Loads from memory that lives as long as the process (a picture built into the
    // executable) instead of the data-file opener, now and whenever it loads again.
    bool LoadFromEmbedded(const void* data, std::size_t size);
    // Makes the texture from pixels (kept for reloading): one level, the image's format.
    bool CreateFromImage(const Tolvark::Platform::CTQImage& image);
    // A blank A8R8G8B8 texture of one level.
    bool CreateEmpty(std::uint32_t width, std::uint32_t height);

    // Loads if needed, then draws one triangle with the texture so that the driver has it
    // ready before the first frame that uses it. True when the texture is loaded.
    bool WarmUp();

private:
    bool CreateDevice(const Tolvark::Platform::CTQImage& image, std::uint32_t levels);

    std::unique_ptr<Tolvark::Platform::CTQImage> m_pGenerated;
    const void* m_pEmbedded = nullptr;
    std::size_t m_uEmbeddedSize = 0;
    bool m_bReloadable = false;
};

} // namespace quarn

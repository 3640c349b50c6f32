#pragma once
// A cube texture: loaded from a DDS cube map of the current input, made blank, or filled
// as the normalisation cube map of the shaders.
#include "engine/resources/ITexture.h"

#include <cstddef>
#include <memory>

namespace Tolvark::Platform {
class CTQImage;
} // namespace Tolvark::Platform

namespace quarn {

class CubeTexture : public ITexture {
public:
    explicit CubeTexture(const Tolvark::Data::CTQString& name);
    ~CubeTexture() override;

    // Opens the name through the data-file opener; false (logged) when the file is missing,
    // broken or not a cube map. A texture that was loaded stays.
    bool Load() override;
    pallomir::gfx::Texture* GetDeviceTexture() override;

    // From a file held in memory, with its full mip chain. False (logged) when the data
    // is not a cube map.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Whether the last LoadFromMemory failed because the file holds a 2D image.
    bool WasNotCube() const { return m_bNotCube; }
    // A caller that loads 2D images another way says so: a 2D file is then no failure to log.
    void SetFlatImagesExpected(bool expected) { m_bFlatExpected = expected; }
    // A blank A8R8G8B8 cube; throws "[quarn][cubetexture]: Error while creating custom cube map.".
    void CreateCustom(std::uint32_t edge, std::uint32_t levels);
    // The normalisation cube map: 256 texels a side, full mip chain, each texel the
    // direction through it normalised and mapped to colour (x 0.5 + 0.5, alpha 1). Throws
    // "[quarn][texture]: Cubemap creation failed (MakeNormalizationCubeMap(..))." on failure.
    void MakeNormalizationCubeMap();

private:
    bool CreateDevice(const Tolvark::Platform::CTQImage& image);

    std::unique_ptr<Tolvark::Platform::CTQImage> m_pGenerated;
    bool m_bNotCube = false;
    bool m_bFlatExpected = false;
};

} // namespace quarn

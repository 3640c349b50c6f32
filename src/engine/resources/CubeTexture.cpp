/*
 * Fills cube textures by three routes: a decoded file, a blank device texture, or a computed
 * normalisation map. Each route ends in Adopt(), which takes over the finished device texture and
 * marks the object loaded. File and computed images pass through CreateDevice() first, which
 * creates and uploads. The computed image is also kept in memory, so that Load() can restore it
 * after an Unload() without a file.
 */
#include "engine/resources/CubeTexture.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/core/Core.h"
#include "engine/resources/TQTextureImages.h"
#include "engine/resources/TQTextureLog.h"
#include "platform/image/TQImageDecoder.h"

#include <cmath>

namespace quarn {

namespace img = Tolvark::Platform;
namespace gfx = pallomir::gfx;
using Tolvark::Data::Exceptions::CTQException;

namespace {

constexpr std::uint32_t kNormalizationEdge = 256;

// The direction through the centre of texel (x, y) of a face of `edge` texels, in the
// device's face order +X, -X, +Y, -Y, +Z, -Z.
void FaceDirection(std::uint32_t face, std::uint32_t x, std::uint32_t y, std::uint32_t edge, float out[3])
{
    // Texel centres map into the open range -1 to 1: with 256 texels, x = 0 gives -0.99609375 and
    // x = 255 gives 0.99609375.
    const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(edge) * 2.0f - 1.0f;
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(edge) * 2.0f - 1.0f;
    const float directions[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t},
                                    {s, -1, -t}, {s, -t, 1},  {-s, -t, -1}};
    for (int i = 0; i < 3; ++i)
        out[i] = directions[face][i];
}

std::uint8_t ToByte(float value)
{
    // Maps -1 to 0, 0 to 128 and 1 to 255; the added 0.5 rounds, and the clamp below stops 255.5
    // from leaving the byte range.
    const float scaled = (value * 0.5f + 0.5f) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(std::fmax(0.0f, std::fmin(255.0f, scaled)));
}

img::CTQImage NormalizationImage()
{
    // Counts the levels down to one texel: 256 halves eight times, which makes 9 levels.
    std::uint32_t levels = 1;
    for (std::uint32_t size = kNormalizationEdge; size > 1; size /= 2)
        ++levels;
    img::CTQImage image(img::TQFMT_A8R8G8B8, kNormalizationEdge, kNormalizationEdge, levels, 6);
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t level = 0; level < levels; ++level) {
            img::TQSurface& surface = image.Surface(face, level);
            for (std::uint32_t y = 0; y < surface.height; ++y)
                for (std::uint32_t x = 0; x < surface.width; ++x) {
                    float d[3];
                    FaceDirection(face, x, y, surface.width, d);
                    // Cannot be zero, since one component of every face direction is 1 or -1. Each
                    // level computes its own directions instead of averaging the larger one, so
                    // its texels stay normalised.
                    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    std::uint8_t* texel = surface.Row(y) + x * 4;
                    texel[0] = ToByte(d[2] / length); // blue
                    texel[1] = ToByte(d[1] / length); // green
                    texel[2] = ToByte(d[0] / length); // red
                    texel[3] = 255;
                }
        }
    return image;
}

} // namespace

CubeTexture::CubeTexture(const Tolvark::Data::CTQString& name) : ITexture(name)
{
    m_byCube = 1;
}

CubeTexture::~CubeTexture() = default;

bool CubeTexture::Load()
{
    if (m_bLoaded) return true;
    // A generated map has no file behind it and is uploaded again from the kept image.
    if (m_pGenerated) return CreateDevice(*m_pGenerated);
    std::string failure;
    if (LoadDataFile([this](const void* data, std::size_t size) { return LoadFromMemory(data, size); },
                     failure))
        return true;
    // The failure text is empty when the decoder merely returned false; LoadFromMemory() has then
    // already handled the logging, and a second entry is avoided.
    if (!failure.empty()) TQTextureError("Failed to create cube texture from file " + m_CName.Str() + ".");
    return false;
}

bool CubeTexture::LoadFromMemory(const void* data, std::size_t size)
{
    m_bNotCube = false;
    img::TQImageResult decoded = img::TQDecodeImage(data, size);
    std::string error = decoded.error;
    img::CTQImage prepared;
    if (decoded.Ok() && TQPrepareCubeImage(decoded.image, prepared, error)) {
        if (CreateDevice(prepared)) return true;
        TQTextureError("Failed to retrieve descriptor of cube texture " + m_CName.Str() + ".");
        return false;
    }
    // Set only when the data decoded well but is a 2D image; broken data leaves it false and is
    // logged even where flat images are expected.
    m_bNotCube = decoded.Ok() && !decoded.image.IsCube();
    if (!m_bNotCube || !m_bFlatExpected)
        TQTextureError("Failed to create cube texture from file " + m_CName.Str() + ".");
    return false;
}

bool CubeTexture::CreateDevice(const img::CTQImage& image)
{
    std::unique_ptr<gfx::Texture> texture =
        Core::Instance().TQCreateCubeTexture(image.GetWidth(), image.GetLevels());
    // The upload is finished before Adopt(), so a failure leaves the texture held so far in place.
    if (!texture || !TQUploadImage(image, *texture)) return false;
    Adopt(std::move(texture));
    return true;
}

gfx::Texture* CubeTexture::GetDeviceTexture()
{
    // Only a generated map comes back on demand; a file texture yields null after Unload() until
    // Load() is called.
    if (!m_bLoaded && m_pGenerated) Load();
    return m_pDeviceTexture.get();
}

void CubeTexture::CreateCustom(std::uint32_t edge, std::uint32_t levels)
{
    std::unique_ptr<gfx::Texture> texture = Core::Instance().TQCreateCubeTexture(edge, levels);
    if (!texture) throw CTQException("[quarn][cubetexture]: Error while creating custom cube map.");
    Adopt(std::move(texture));
}

void CubeTexture::MakeNormalizationCubeMap()
{
    auto image = std::make_unique<img::CTQImage>(NormalizationImage());
    Unload();
    if (!CreateDevice(*image))
        throw CTQException("[quarn][texture]: Cubemap creation failed (MakeNormalizationCubeMap(..)).");
    // Kept only after the upload succeeded, for later calls of Load().
    m_pGenerated = std::move(image);
}

} // namespace quarn

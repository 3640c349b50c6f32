/*
 * Turns decoded images into power-of-two images with mip levels and copies pixels to and from
 * device textures. The prepare functions take out a face, convert it to 32-bit pixels, scale it
 * and build the chain; compressed images may bypass this, and flat grey ones return to their own
 * format at the end. Preparation comes before upload, which refuses an image with fewer faces or
 * levels than the texture.
 */
#include "engine/resources/TQTextureImages.h"

#include "engine/core/Core.h"
#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/Texture.h"
#include "platform/image/TQImageScaling.h"
#include "platform/image/TQPixelConversion.h"

#include <algorithm>
#include <cstring>

namespace quarn {

namespace img = Tolvark::Platform;
namespace gfx = pallomir::gfx;

namespace {

bool IsGrey(img::TQImageFormat format)
{
    return format == img::TQFMT_L8 || format == img::TQFMT_A8L8;
}

// Counts the halvings of the longer edge down to 1: 256 by 64 gives 9 levels, and an edge of 1
// gives 1.
std::uint32_t FullChain(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    for (std::uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

// One face, one level, copied out of a larger image.
img::CTQImage ExtractFace(const img::CTQImage& image, std::uint32_t face)
{
    img::CTQImage single(image.GetFormat(), image.GetWidth(), image.GetHeight());
    // Level 0 alone is taken; smaller stored levels are dropped because the chain is built anew
    // after scaling.
    single.Surface() = image.Surface(face, 0);
    return single;
}

// Grey pixels scaled as 32-bit pixels go back to their own format (the colour bytes are
// equal, so blue is the grey value).
img::CTQImage BackToGrey(const img::CTQImage& argb, img::TQImageFormat format)
{
    img::CTQImage grey(format, argb.GetWidth(), argb.GetHeight(), argb.GetLevels(), argb.GetFaces());
    const std::uint32_t unit = format == img::TQFMT_L8 ? 1 : 2;
    for (std::uint32_t face = 0; face < argb.GetFaces(); ++face)
        for (std::uint32_t level = 0; level < argb.GetLevels(); ++level) {
            const img::TQSurface& in = argb.Surface(face, level);
            img::TQSurface& out = grey.Surface(face, level);
            for (std::uint32_t y = 0; y < in.height; ++y)
                for (std::uint32_t x = 0; x < in.width; ++x) {
                    const std::uint8_t* pixel = in.Row(y) + x * 4;
                    std::uint8_t* target = out.Row(y) + x * unit;
                    // Bytes lie as blue, green, red, alpha. A pixel 80 80 80 FF becomes 80 in L8
                    // and 80 FF in A8L8.
                    target[0] = pixel[0];
                    if (unit == 2) target[1] = pixel[3];
                }
        }
    return grey;
}

// Keeps the first `levels` levels of a compressed image.
img::CTQImage FirstLevels(const img::CTQImage& image, std::uint32_t levels)
{
    // The caller has already capped the count at the levels the image has, so each source surface
    // exists.
    img::CTQImage kept(image.GetFormat(), image.GetWidth(), image.GetHeight(), levels, 1);
    for (std::uint32_t level = 0; level < levels; ++level)
        kept.Surface(0, level) = image.Surface(0, level);
    return kept;
}

// Scales first and builds the levels from the scaled picture. The output is written only when both
// steps succeed.
bool ScaleAndChain(const img::CTQImage& argb, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                   img::CTQImage& out, std::string& error)
{
    img::TQImageResult sized = img::TQResizeLinear(argb, width, height);
    if (!sized.Ok()) {
        error = sized.error;
        return false;
    }
    img::TQImageResult chained = img::TQBuildMipChain(sized.image, levels);
    if (!chained.Ok()) {
        error = chained.error;
        return false;
    }
    out = std::move(chained.image);
    return true;
}

} // namespace

bool TQPrepareTextureImage(const img::CTQImage& decoded, std::uint32_t levels, bool keepCompressed,
                           img::CTQImage& out, std::string& error)
{
    if (decoded.IsEmpty()) {
        error = "the image is empty";
        return false;
    }
    const std::uint32_t width = img::TQNextPowerOfTwo(decoded.GetWidth());
    const std::uint32_t height = img::TQNextPowerOfTwo(decoded.GetHeight());
    // A request beyond the full chain is cut: an image of 300 by 200 grows to 512 by 256, so 20
    // levels become 10.
    levels = std::min(levels, FullChain(width, height));
    const img::TQImageFormat format = decoded.GetFormat();
    // Compressed data is kept only when its size needs no scaling. No level is added then: with
    // one stored level and nine asked for, the result has one.
    if (img::TQIsCompressed(format) && keepCompressed && width == decoded.GetWidth() &&
        height == decoded.GetHeight()) {
        out = FirstLevels(decoded, std::min(levels, decoded.GetLevels()));
        return true;
    }
    img::TQImageResult argb = img::TQConvertToArgb(ExtractFace(decoded, 0));
    if (!argb.Ok()) {
        error = argb.error;
        return false;
    }
    if (!ScaleAndChain(argb.image, width, height, levels, out, error)) return false;
    // Formats other than the two grey ones stay 32-bit after this path.
    if (IsGrey(format)) out = BackToGrey(out, format);
    return true;
}

bool TQPrepareCubeImage(const img::CTQImage& decoded, img::CTQImage& out, std::string& error)
{
    if (!decoded.IsCube()) {
        error = "the image is not a cube map";
        return false;
    }
    // The longer edge decides for both sides, so faces come out square: 200 by 100 gives 256 by
    // 256.
    const std::uint32_t edge = img::TQNextPowerOfTwo(std::max(decoded.GetWidth(), decoded.GetHeight()));
    const std::uint32_t levels = FullChain(edge, edge);
    // Allocated before the faces are converted, so after a failure it may be partly filled and
    // must not be used.
    out = img::CTQImage(img::TQFMT_A8R8G8B8, edge, edge, levels, 6);
    for (std::uint32_t face = 0; face < 6; ++face) {
        img::TQImageResult argb = img::TQConvertToArgb(ExtractFace(decoded, face));
        if (!argb.Ok()) {
            error = argb.error;
            return false;
        }
        img::CTQImage chain;
        if (!ScaleAndChain(argb.image, edge, edge, levels, chain, error)) return false;
        for (std::uint32_t level = 0; level < levels; ++level) {
            // Each face was scaled to the same edge with the same number of levels, so the
            // surfaces match.
            out.Surface(face, level) = chain.Surface(0, level);
        }
    }
    // Whether the faces stored alpha decides nothing for a cube: it is always A8R8G8B8.
    return true;
}

// The image must have the texture's format and size; only the face and level counts are tested.
// Levels beyond the texture's are ignored, and a failed lock leaves the earlier levels filled.
bool TQUploadImage(const img::CTQImage& image, gfx::Texture& texture)
{
    const std::uint32_t faces = texture.IsCube() ? 6 : 1;
    if (image.GetFaces() < faces || image.GetLevels() < texture.LevelCount()) return false;
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t level = 0; level < texture.LevelCount(); ++level) {
            const img::TQSurface& source = image.Surface(face, level);
            gfx::LockedRect locked;
            if (texture.LockRect(face, level, &locked, nullptr, 0) < 0) return false;
            // Compressed formats store rows of blocks, so the row count depends on the format as
            // well as the height.
            const std::uint32_t rows =
                static_cast<std::uint32_t>(img::TQRowCount(image.GetFormat(), source.height));
            // The two pitches may differ, so each row starts at its own side's pitch and the
            // shorter length is copied. With 12 source bytes and a locked pitch of 16, 12 are
            // copied and the next row starts at 16.
            const std::size_t bytes =
                std::min<std::size_t>(source.pitch, static_cast<std::size_t>(locked.pitch));
            for (std::uint32_t row = 0; row < rows; ++row)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) +
                                static_cast<std::size_t>(row) * locked.pitch,
                            source.Row(row), bytes);
            texture.UnlockRect(face, level);
        }
    return true;
}

void TQUnbindStageTextures()
{
    Core& core = Core::Instance();
    if (!core.IsInitialised()) return;
    // Clears every stage without asking which one holds the texture about to go.
    for (std::uint32_t stage = 0; stage < StateCache::kStages; ++stage)
        core.TQSetTexture(stage, nullptr);
}

bool TQReadLevel0(gfx::Texture& texture, img::CTQImage& out)
{
    gfx::LockedRect locked;
    // Nothing is written to the output when the lock fails, so the caller's image stays as it was.
    if (texture.LockRect(0, &locked, nullptr, gfx::LOCK_READONLY) < 0) return false;
    const img::TQImageFormat format = texture.Format();
    out = img::CTQImage(format, texture.Width(), texture.Height());
    img::TQSurface& surface = out.Surface();
    const std::uint32_t rows = img::TQRowCount(format, surface.height);
    // Rows are copied one by one for the same reason as in the upload: the device may pad its
    // rows.
    const std::size_t bytes = std::min<std::size_t>(surface.pitch, static_cast<std::size_t>(locked.pitch));
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(surface.Row(row),
                    static_cast<const std::uint8_t*>(locked.bits) +
                        static_cast<std::size_t>(row) * locked.pitch,
                    bytes);
    texture.UnlockRect(0);
    return true;
}

} // namespace quarn

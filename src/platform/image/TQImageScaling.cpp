/*
 * Resizes 32-bit pictures in two ways: a bilinear stretch to a given size, and repeated halving
 * into a mip chain. Both refuse empty images and other formats before allocating a result, then
 * carry the file type and the source alpha flag over to it. The stretch works out two source
 * positions and a weight per axis and blends four pixels. The chain copies level 0 of each face
 * and derives every further level from the one just written.
 */
#include "platform/image/TQImageScaling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Tolvark::Platform {
namespace {

bool Is32Bit(const CTQImage& image)
{
    return image.GetFormat() == TQFMT_A8R8G8B8 || image.GetFormat() == TQFMT_X8R8G8B8;
}

std::string NotScalable(const CTQImage& image)
{
    return "cannot scale " + TQFormatName(image.GetFormat()) + " images; only A8R8G8B8 and X8R8G8B8";
}

// Source position and weight of the next one along one axis for target pixel `i`.
void Tap(std::uint32_t i, std::uint32_t target, std::uint32_t source, std::uint32_t& first,
         std::uint32_t& second, float& weight)
{
    // Works on pixel centres. From 4 pixels to 2, target 0 lands on 0.5 x 4 / 2 - 0.5 = 0.5,
    // halfway between source pixels 0 and 1.
    const float position =
        (static_cast<float>(i) + 0.5f) * static_cast<float>(source) / static_cast<float>(target) - 0.5f;
    // Enlarging gives positions outside the source: from 2 pixels to 4, target 0 lands on -0.25
    // and target 3 on 1.25, which become 0 and 1. `source` must be at least 1, or source - 1
    // wraps; the caller refuses empty images first.
    const float clamped = std::clamp(position, 0.0f, static_cast<float>(source - 1));
    first = static_cast<std::uint32_t>(clamped);
    second = std::min(first + 1, source - 1);
    weight = clamped - static_cast<float>(first);
}

void HalveSurface(const TQSurface& in, TQSurface& out)
{
    // A side of 1 is read with step 1, so no pixel beyond it is touched. On odd sides the last
    // column or row is left out: with widths 5 and 2 only columns 0 to 3 are read.
    const std::uint32_t stepX = in.width > 1 ? 2 : 1, stepY = in.height > 1 ? 2 : 1;
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (std::uint32_t dy = 0; dy < stepY; ++dy)
                    for (std::uint32_t dx = 0; dx < stepX; ++dx)
                        sum += in.Row(y * stepY + dy)[(x * stepX + dx) * 4 + c];
                const unsigned count = stepX * stepY;
                // Adding half the count rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 + 2)
                // / 4 gives 11 where plain division gives 10.
                out.Row(y)[x * 4 + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
}

} // namespace

std::uint32_t TQNextPowerOfTwo(std::uint32_t size)
{
    // std::bit_ceil is undefined when its result does not fit the type, so larger sizes are capped
    // before the call.
    if (size > (1u << 31)) return 1u << 31;
    return size <= 1 ? 1 : std::bit_ceil(size);
}

TQImageResult TQResizeLinear(const CTQImage& image, std::uint32_t width, std::uint32_t height)
{
    if (image.IsEmpty() || width == 0 || height == 0)
        return TQImageResult::Failure("cannot scale to or from 0 pixels");
    if (!Is32Bit(image)) return TQImageResult::Failure(NotScalable(image));
    const TQSurface& in = image.Surface();
    CTQImage result(image.GetFormat(), width, height);
    result.SetFileType(image.GetFileType());
    result.SetSourceHadAlpha(image.GetSourceHadAlpha());
    TQSurface& out = result.Surface();
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t y0, y1;
        float wy;
        Tap(y, height, in.height, y0, y1, wy);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t x0, x1;
            float wx;
            Tap(x, width, in.width, x0, x1, wx);
            for (int c = 0; c < 4; ++c) {
                // All four bytes are blended alike, alpha and X included, and colour is not
                // weighted by alpha. The weights of each pair add up to 1, so the rounded result
                // stays within a byte.
                const float top = in.Row(y0)[x0 * 4 + c] * (1 - wx) + in.Row(y0)[x1 * 4 + c] * wx;
                const float bottom = in.Row(y1)[x0 * 4 + c] * (1 - wx) + in.Row(y1)[x1 * 4 + c] * wx;
                out.Row(y)[x * 4 + c] = static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return TQImageResult::Success(std::move(result));
}

TQImageResult TQBuildMipChain(const CTQImage& image, std::uint32_t levels)
{
    if (image.IsEmpty()) return TQImageResult::Failure("cannot build mip levels of an empty image");
    if (!Is32Bit(image)) return TQImageResult::Failure(NotScalable(image));
    // The bit width of the longer side is the number of levels down to 1 x 1: 256 gives 9, and so
    // does 300 (300, 150, 75, 37, 18, 9, 4, 2, 1).
    const std::uint32_t full =
        static_cast<std::uint32_t>(std::bit_width(std::max(image.GetWidth(), image.GetHeight())));
    // Asking for more levels than the size allows gives the full chain, not an error.
    const std::uint32_t count = levels == 0 ? full : std::min(levels, full);
    CTQImage result(image.GetFormat(), image.GetWidth(), image.GetHeight(), count, image.GetFaces());
    result.SetFileType(image.GetFileType());
    result.SetSourceHadAlpha(image.GetSourceHadAlpha());
    for (std::uint32_t face = 0; face < image.GetFaces(); ++face) {
        const TQSurface& source = image.Surface(face, 0);
        TQSurface& target = result.Surface(face, 0);
        // Copied row by row because each surface has its own pitch; a source row must hold at
        // least target.pitch bytes.
        for (std::uint32_t y = 0; y < target.height; ++y)
            std::memcpy(target.Row(y), source.Row(y), target.pitch);
        // Levels must be built in rising order, since each one reads the level before it.
        for (std::uint32_t level = 1; level < count; ++level)
            HalveSurface(result.Surface(face, level - 1), result.Surface(face, level));
    }
    return TQImageResult::Success(std::move(result));
}

} // namespace Tolvark::Platform

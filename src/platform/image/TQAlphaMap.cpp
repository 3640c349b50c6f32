/*
 * Combines colours and a mask into one 32-bit image. PrepareMask first settles how mask texels are
 * read, and a separate diffuse image is brought to four bytes a pixel, so a single loop can serve
 * the different input formats. The loop walks the result, steps through the mask at its own scale
 * and takes alpha from MaskValue. Unreadable input is reported before the result is allocated.
 */
#include "platform/image/TQAlphaMap.h"

#include "platform/image/TQPixelConversion.h"

#include <algorithm>

namespace Tolvark::Platform {
namespace {

bool Is32Bit(TQImageFormat format)
{
    return format == TQFMT_A8R8G8B8 || format == TQFMT_X8R8G8B8;
}

// The mask's level 0 as the combination reads it, with the bytes a texel takes in colour
// mode (0 for byte mode).
struct Mask {
    TQSurface surface;
    std::uint32_t colourBytes = 0;
};

bool PrepareMask(const CTQImage& alpha, Mask& mask)
{
    const TQImageFormat format = alpha.GetFormat();
    if (TQIsCompressed(format)) {
        mask.colourBytes = 4;
        return TQConvertSurfaceToArgb(format, alpha.Surface(), mask.surface);
    }
    mask.surface = alpha.Surface();
    mask.colourBytes = Is32Bit(format) ? 4 : format == TQFMT_R8G8B8 ? 3 : 0;
    const std::uint64_t unit = mask.colourBytes ? mask.colourBytes : 1;
    // MaskValue does no bounds checks of its own and relies on this one. Byte mode asks for just
    // one byte per column, so wider formats pass too.
    return mask.surface.pitch >= unit * mask.surface.width &&
           mask.surface.bytes.size() >= static_cast<std::uint64_t>(mask.surface.pitch) * mask.surface.height;
}

std::uint8_t MaskValue(const Mask& mask, std::uint32_t ax, std::uint32_t ay)
{
    const std::uint8_t* row = mask.surface.Row(ay);
    // The column counts bytes here: in a 16-bit mask, column 3 reads byte 3 of the row, which
    // belongs to the second texel.
    if (!mask.colourBytes) return row[ax];
    const std::uint8_t* texel = row + static_cast<std::size_t>(ax) * mask.colourBytes;
    // The fourth byte of a 32-bit texel plays no part. Bytes 10, 20 and 22 add up to 52 and give
    // 17.
    return static_cast<std::uint8_t>((texel[0] + texel[1] + texel[2]) / 3.0);
}

std::uint8_t ToByte(float value)
{
    // Truncates rather than rounds: 0.5 becomes 127.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255);
}

} // namespace

TQImageResult TQCreateAlphaMap(const CTQImage* diffuse, const CTQImage& alpha, TQAlphaMapColour colour)
{
    if (alpha.IsEmpty()) return TQImageResult::Failure("alpha map: the alpha image is empty");
    if (diffuse && diffuse->IsEmpty()) return TQImageResult::Failure("alpha map: the diffuse image is empty");
    Mask mask;
    if (!PrepareMask(alpha, mask))
        return TQImageResult::Failure("alpha map: cannot read " + TQFormatName(alpha.GetFormat()) +
                                      " alpha pixels");

    // Compares addresses, so an equal copy of the mask counts as a separate diffuse image.
    const bool sameImage = diffuse == &alpha;
    TQSurface colours;
    if (diffuse && !sameImage) {
        // X8R8G8B8 can be used as it is, because only the three colour bytes are read from this
        // surface.
        if (Is32Bit(diffuse->GetFormat()))
            colours = diffuse->Surface();
        else if (!TQConvertSurfaceToArgb(diffuse->GetFormat(), diffuse->Surface(), colours))
            return TQImageResult::Failure("alpha map: cannot read " + TQFormatName(diffuse->GetFormat()) +
                                          " diffuse pixels");
    }

    const std::uint32_t width = diffuse ? diffuse->GetWidth() : alpha.GetWidth();
    const std::uint32_t height = diffuse ? diffuse->GetHeight() : alpha.GetHeight();
    // A mask 4 wide under a result 8 wide steps by 0.5 and reads columns 0, 0, 1, 1, 2, 2, 3, 3.
    const float stepw = diffuse ? static_cast<float>(alpha.GetWidth()) / static_cast<float>(width) : 1.0f;
    const float steph = diffuse ? static_cast<float>(alpha.GetHeight()) / static_cast<float>(height) : 1.0f;
    // A8R8G8B8 lies in memory as blue, green, red, alpha.
    const std::uint8_t fixed[3] = {ToByte(colour.b), ToByte(colour.g), ToByte(colour.r)};
    const std::uint8_t* firstTexel = mask.surface.Row(0);

    CTQImage result(TQFMT_A8R8G8B8, width, height);
    TQSurface& out = result.Surface();
    float fy = 0.0f;
    for (std::uint32_t y = 0; y < height; ++y, fy += steph) {
        // The accumulated float can drift up to the mask's height, so the row is held to the last
        // one; the column below is treated alike.
        const std::uint32_t ay = std::min(static_cast<std::uint32_t>(fy), mask.surface.height - 1);
        std::uint8_t* target = out.Row(y);
        float fx = 0.0f;
        for (std::uint32_t x = 0; x < width; ++x, fx += stepw, target += 4) {
            const std::uint32_t ax = std::min(static_cast<std::uint32_t>(fx), mask.surface.width - 1);
            const std::uint8_t a = MaskValue(mask, ax, ay);
            // The fixed colour stays in place only when the diffuse image is the mask itself. A
            // null source stands for black.
            const std::uint8_t* source = fixed;
            if (diffuse && !sameImage)
                source = colours.Row(y) + static_cast<std::size_t>(x) * 4;
            else if (!diffuse)
                source = mask.colourBytes ? firstTexel : nullptr;
            target[0] = source ? source[0] : 0;
            target[1] = source ? source[1] : 0;
            target[2] = source ? source[2] : 0;
            target[3] = diffuse ? a : static_cast<std::uint8_t>(255 - a);
        }
    }
    return TQImageResult::Success(std::move(result));
}

} // namespace Tolvark::Platform

/*
 * Turns stored pixels into 32-bit ones, one surface at a time. TQConvertToArgb picks the target
 * format, builds an image of the same shape and passes its faces and levels in turn to
 * TQConvertSurfaceToArgb. That hands compressed formats to the DXT decoder and otherwise checks
 * the sizes, then sends pixel after pixel through ConvertPixel. A failure on the way ends the
 * whole conversion, so no partly converted image is returned.
 */
#include "platform/image/TQPixelConversion.h"

#include "platform/image/TQDxt.h"

#include <cstring>

namespace Tolvark::Platform {
namespace {

std::uint8_t Scale(std::uint32_t value, std::uint32_t bits)
{
    // Adding max / 2 makes the integer division round to the nearest value: 16 in 5 bits gives
    // (4080 + 15) / 31 = 132. Zero stays 0 and the largest value becomes 255, also for a single
    // bit.
    const std::uint32_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

void Store(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = a;
}

// False for formats this layer does not read.
bool ConvertPixel(TQImageFormat format, const std::uint8_t* in, std::uint8_t* out)
{
    // The second byte is read just for units wider than one byte; with A8 or L8 it would lie past
    // the end at the last pixel.
    const std::uint32_t w =
        static_cast<std::uint32_t>(in[0]) | (TQFormatUnitBytes(format) > 1 ? in[1] << 8 : 0);
    switch (format) {
    case TQFMT_A8R8G8B8:
        std::memcpy(out, in, 4);
        break;
    case TQFMT_X8R8G8B8:
    case TQFMT_R8G8B8:
        Store(out, in[2], in[1], in[0], 255);
        break;
    case TQFMT_R5G6B5:
        Store(out, Scale(w >> 11, 5), Scale((w >> 5) & 0x3F, 6), Scale(w & 0x1F, 5), 255);
        break;
    case TQFMT_X1R5G5B5:
    case TQFMT_A1R5G5B5:
        Store(out, Scale((w >> 10) & 0x1F, 5), Scale((w >> 5) & 0x1F, 5), Scale(w & 0x1F, 5),
              format == TQFMT_A1R5G5B5 ? Scale(w >> 15, 1) : 255);
        break;
    case TQFMT_A4R4G4B4:
    case TQFMT_X4R4G4B4:
        Store(out, Scale((w >> 8) & 0xF, 4), Scale((w >> 4) & 0xF, 4), Scale(w & 0xF, 4),
              format == TQFMT_A4R4G4B4 ? Scale(w >> 12, 4) : 255);
        break;
    case TQFMT_A8:
        Store(out, 0, 0, 0, in[0]);
        break;
    case TQFMT_L8:
        Store(out, in[0], in[0], in[0], 255);
        break;
    case TQFMT_A8L8:
        Store(out, in[0], in[0], in[0], in[1]);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

bool TQConvertSurfaceToArgb(TQImageFormat format, const TQSurface& in, TQSurface& out)
{
    if (TQIsCompressed(format)) return TQDecompressDxt(format, in, out);
    const std::uint32_t unit = TQFormatUnitBytes(format);
    // The products are formed in 64 bits so that a large width or pitch cannot wrap and pass the
    // check. The last row must be present with its full pitch too.
    if (unit == 0 || in.pitch < static_cast<std::uint64_t>(unit) * in.width ||
        in.bytes.size() < static_cast<std::uint64_t>(in.pitch) * in.height)
        return false;
    // Built aside and moved at the end, so `out` keeps its old content when a pixel format is
    // refused.
    TQSurface result;
    result.width = in.width;
    result.height = in.height;
    result.pitch = in.width * 4;
    result.bytes.resize(static_cast<std::size_t>(result.pitch) * result.height);
    for (std::uint32_t y = 0; y < in.height; ++y) {
        const std::uint8_t* source = in.Row(y);
        std::uint8_t* target = result.Row(y);
        for (std::uint32_t x = 0; x < in.width; ++x) {
            if (!ConvertPixel(format, source + static_cast<std::size_t>(x) * unit,
                              target + static_cast<std::size_t>(x) * 4))
                return false;
        }
    }
    out = std::move(result);
    return true;
}

TQImageResult TQConvertToArgb(const CTQImage& image)
{
    if (image.IsEmpty()) return TQImageResult::Failure("cannot convert an empty image");
    const TQImageFormat target = TQFormatHasAlpha(image.GetFormat()) ? TQFMT_A8R8G8B8 : TQFMT_X8R8G8B8;
    CTQImage result(target, image.GetWidth(), image.GetHeight(), image.GetLevels(), image.GetFaces());
    result.SetFileType(image.GetFileType());
    result.SetSourceHadAlpha(image.GetSourceHadAlpha());
    for (std::uint32_t face = 0; face < image.GetFaces(); ++face)
        for (std::uint32_t level = 0; level < image.GetLevels(); ++level)
            if (!TQConvertSurfaceToArgb(image.GetFormat(), image.Surface(face, level),
                                        result.Surface(face, level)))
                return TQImageResult::Failure("cannot convert " + TQFormatName(image.GetFormat()) +
                                              " pixels to " + TQFormatName(target));
    return TQImageResult::Success(std::move(result));
}

} // namespace Tolvark::Platform

/*
 * Finds the type of an image from its leading bytes and sends it to a decoder: DDS has its own
 * reader, the other known types go through stb_image. On the stb path JPEG and PNG data is checked
 * before stb sees it, and PNG data may be swapped for a cleaned copy. The decoded pixels are then
 * reordered row by row into an image whose format follows from the channel count. Failures travel
 * back as text in the result.
 */
#include "platform/image/TQImageDecoder.h"

#include "platform/image/TQDdsReader.h"
#include "platform/image/TQStbInputGuards.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace Tolvark::Platform {
namespace {

const char* TypeName(TQImageFileType type)
{
    switch (type) {
    case TQImageFileType::Jpeg:
        return "JPEG";
    case TQImageFileType::Png:
        return "PNG";
    case TQImageFileType::Bmp:
        return "BMP";
    case TQImageFileType::Tga:
        return "TGA";
    case TQImageFileType::Dds:
        return "DDS";
    default:
        return "image";
    }
}

// The pixels belong to stb's allocator, so the unique_ptr has to release them with
// stbi_image_free; it does so on every return path.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

TQImageFormat FormatForChannels(int channels)
{
    switch (channels) {
    case 1:
        return TQFMT_L8;
    case 2:
        return TQFMT_A8L8;
    case 3:
        return TQFMT_X8R8G8B8;
    default:
        return TQFMT_A8R8G8B8;
    }
}

// stb gives R, G, B(, A) or L(, A) bytes; the device formats want B, G, R, A and L, A.
void StoreRow(const stbi_uc* in, std::uint8_t* out, std::uint32_t width, int channels)
{
    // L and L, A bytes already have the order the device formats want, so the row is copied as it
    // is.
    if (channels <= 2) {
        std::memcpy(out, in, static_cast<std::size_t>(width) * channels);
        return;
    }
    // The input advances by 3 or 4 bytes but the output always by 4: R, G, B of 200, 100, 50
    // becomes 50, 100, 200, 255.
    for (std::uint32_t x = 0; x < width; ++x, in += channels, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = channels == 4 ? in[3] : 255;
    }
}

TQImageResult DecodeWithStb(const void* data, std::size_t size, TQImageFileType type)
{
    const std::string what = TypeName(type);
    // stb takes the length as an int, so this test has to come before the cast in the load call.
    if (size > static_cast<std::size_t>(INT_MAX)) return TQImageResult::Failure(what + " file is too large");
    if (type == TQImageFileType::Jpeg) {
        std::string refusal = TQCheckJpegTables(data, size);
        if (!refusal.empty()) return TQImageResult::Failure(std::move(refusal));
    }
    if (type == TQImageFileType::Png) {
        std::string refusal = TQCheckPngChunkLengths(data, size);
        if (!refusal.empty()) return TQImageResult::Failure(std::move(refusal));
    }
    // Declared outside the if because `data` may point into it until stb has finished reading.
    std::string cleaned;
    if (type == TQImageFileType::Png && TQDropEmptyPngData(data, size, cleaned)) {
        data = cleaned.data();
        size = cleaned.size();
    }
    int width = 0, height = 0, channels = 0;
    // The final 0 asks stb for the channel count the file itself has; that count then picks the
    // format. Any other value would make stb convert the pixels.
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(
        static_cast<const stbi_uc*>(data), static_cast<int>(size), &width, &height, &channels, 0));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return TQImageResult::Failure(what +
                                      " image could not be decoded: " + (reason ? reason : "unknown error"));
    }
    // The casts to unsigned and the indexing in StoreRow below depend on these ranges.
    if (channels < 1 || channels > 4 || width <= 0 || height <= 0)
        return TQImageResult::Failure(what + " image could not be decoded: unexpected layout");

    CTQImage image(FormatForChannels(channels), static_cast<std::uint32_t>(width),
                   static_cast<std::uint32_t>(height));
    image.SetFileType(type);
    image.SetSourceHadAlpha(channels == 2 || channels == 4);
    TQSurface& surface = image.Surface();
    // stb packs its rows without padding, while the surface goes by its own pitch, so the two are
    // stepped separately.
    const std::size_t inPitch = static_cast<std::size_t>(width) * channels;
    for (std::uint32_t y = 0; y < surface.height; ++y)
        StoreRow(pixels.get() + y * inPitch, surface.Row(y), surface.width, channels);
    return TQImageResult::Success(std::move(image));
}

} // namespace

TQImageFileType TQDetectImageType(const void* data, std::size_t size)
{
    const auto* b = static_cast<const std::uint8_t*>(data);
    if (!data || size == 0) return TQImageFileType::Unknown;
    if (TQIsDds(data, size)) return TQImageFileType::Dds;
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return TQImageFileType::Jpeg;
    if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) return TQImageFileType::Png;
    // Like the DDS, JPEG and PNG signatures, this one has a second byte above 1, so data that
    // matches it can never pass the TGA test below.
    if (size >= 2 && b[0] == 'B' && b[1] == 'M') return TQImageFileType::Bmp;
    // TGA has no signature: a header whose colour-map and image types make sense.
    if (size >= 18 && b[1] <= 1 &&
        (b[2] == 1 || b[2] == 2 || b[2] == 3 || b[2] == 9 || b[2] == 10 || b[2] == 11))
        return TQImageFileType::Tga;
    return TQImageFileType::Unknown;
}

TQImageResult TQDecodeImage(const void* data, std::size_t size)
{
    const TQImageFileType type = TQDetectImageType(data, size);
    switch (type) {
    case TQImageFileType::Unknown:
        // Null data with a non-zero size also ends here, with the "unknown image format" text.
        return TQImageResult::Failure(size == 0 ? "image file is empty"
                                                : "unknown image format (not JPEG, PNG, TGA, BMP or DDS)");
    case TQImageFileType::Dds:
        return TQReadDds(data, size);
    default:
        return DecodeWithStb(data, size, type);
    }
}

} // namespace Tolvark::Platform

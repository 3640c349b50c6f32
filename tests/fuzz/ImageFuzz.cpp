// FUZZ_LIBS: pallomir_platform_image
// FUZZ_SEEDS:
//
// Feeds arbitrary bytes to the image decoders as a data file would reach them, and converts
// whatever decodes to 32-bit pixels, which walks every surface of every face and level.
// Headers that declare more than 4096 x 4096 pixels are skipped: a few bytes can declare an
// image of 16384 x 16384, whose gigabyte of pixels takes seconds to decode under the sanitizers
// and makes the run's time and memory depend on luck. The unit tests cover the refusal of
// larger sides.
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"
#include "platform/image/TQStbInputGuards.h"

#include <stb/stb_image.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr long long kMaxFuzzPixels = 4096LL * 4096;

bool DeclaresHugeImage(const std::uint8_t* data, std::size_t size)
{
    // Only what the decoder would hand to stb is measured, and a JPEG only once its tables are
    // known to be sound: reading a JPEG header builds its Huffman tables.
    using namespace Tolvark::Platform;
    const TQImageFileType type = TQDetectImageType(data, size);
    if (type == TQImageFileType::Unknown || type == TQImageFileType::Dds) return false;
    if (type == TQImageFileType::Jpeg && !TQCheckJpegTables(data, size).empty()) return false;
    int width = 0, height = 0, channels = 0;
    if (size > 0x7FFFFFFF || !stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
        return false;
    return static_cast<long long>(width) * height > kMaxFuzzPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (DeclaresHugeImage(data, size)) return 0;
    const Tolvark::Platform::TQImageResult decoded = Tolvark::Platform::TQDecodeImage(data, size);
    if (!decoded.Ok()) return 0;
    const Tolvark::Platform::TQImageResult argb = Tolvark::Platform::TQConvertToArgb(decoded.image);
    // Anything that decoded must also convert.
    if (!argb.Ok()) __builtin_trap();
    return 0;
}

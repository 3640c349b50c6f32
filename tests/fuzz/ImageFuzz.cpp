// FUZZ_LIBS: pallomir_platform_image
// FUZZ_SEEDS:
//
// Feeds arbitrary bytes to the image decoders as a data file would reach them, and converts
// whatever decodes to 32-bit pixels, which walks every surface of every face and level.
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Tolvark::Platform::TQImageResult decoded = Tolvark::Platform::TQDecodeImage(data, size);
    if (!decoded.Ok()) return 0;
    const Tolvark::Platform::TQImageResult argb = Tolvark::Platform::TQConvertToArgb(decoded.image);
    // Anything that decoded must also convert.
    if (!argb.Ok()) __builtin_trap();
    return 0;
}

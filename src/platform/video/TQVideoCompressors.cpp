/*
 * Maps compressor names to four-character codes and codes to libavcodec-backed compressors. A
 * caller looks up the code, asks whether the codec library loads, then creates the compressor;
 * code 0 means uncompressed frames throughout and yields no compressor object.
 */
#include "platform/video/TQVideoCompressors.h"

#include "platform/TQFourCC.h"
#include "platform/video/CTQAvCodecCompressor.h"
#include "platform/video/CTQAvCodecLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <strings.h>

namespace Tolvark::Platform {

const std::vector<TQVideoCompressorInfo>& TQVideoCompressorList()
{
    static const std::vector<TQVideoCompressorInfo> list = {
        {"none", 0, "Uncompressed 24-bit frames"},
        {"ffv1", TQ_CODEC_FFV1, "FFV1 lossless"},
        {"mjpeg", TQ_CODEC_MJPG, "Motion JPEG"},
    };
    return list;
}

bool TQFindVideoCompressor(const std::string& name, std::uint32_t* fourCC)
{
    if (name.empty() || strcasecmp(name.c_str(), TQFourCCText(TQ_CODEC_DIB).c_str()) == 0) {
        *fourCC = 0;
        return true;
    }
    for (const TQVideoCompressorInfo& info : TQVideoCompressorList()) {
        // Code 0 has no text form to compare, so "none" matches by its name only.
        if (strcasecmp(name.c_str(), info.name) == 0 ||
            (info.fourCC != 0 && strcasecmp(name.c_str(), TQFourCCText(info.fourCC).c_str()) == 0)) {
            *fourCC = info.fourCC;
            return true;
        }
    }
    return false;
}

bool TQVideoCompressorAvailable(std::uint32_t fourCC, std::string* why)
{
    if (fourCC == 0 || fourCC == TQ_CODEC_DIB) return true;
    // The code itself is not checked here: an unknown one gets the library's answer, and only
    // TQCreateVideoCompressor turns it down with null.
    return CTQAvCodecLibrary::Shared(why) != nullptr;
}

std::unique_ptr<ITQVideoCompressor> TQCreateVideoCompressor(std::uint32_t fourCC, std::int32_t quality)
{
    switch (fourCC) {
    case TQ_CODEC_FFV1:
        return std::make_unique<CTQAvCodecCompressor>(AV_CODEC_ID_FFV1, fourCC, quality);
    case TQ_CODEC_MJPG:
        return std::make_unique<CTQAvCodecCompressor>(AV_CODEC_ID_MJPEG, fourCC, quality);
    default:
        return nullptr;
    }
}

} // namespace Tolvark::Platform

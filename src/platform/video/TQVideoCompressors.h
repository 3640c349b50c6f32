#pragma once
// The compressors a recording can use, by name. Without a name frames stay uncompressed.
#include "platform/video/ITQVideoCompressor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tolvark::Platform {

constexpr std::uint32_t TQ_CODEC_FFV1 = TQMakeFourCC('F', 'F', 'V', '1'); // lossless
constexpr std::uint32_t TQ_CODEC_MJPG = TQMakeFourCC('M', 'J', 'P', 'G'); // motion JPEG

struct TQVideoCompressorInfo {
    const char* name;
    std::uint32_t fourCC;
    const char* description;
};

// Every compressor on offer; the first entry is "none".
const std::vector<TQVideoCompressorInfo>& TQVideoCompressorList();

// The four-character code of a compressor name (any letter case; the code's own text also
// works, e.g. "MJPG"). 0 for "", "none" and "DIB ", which mean uncompressed. False when
// nothing of that name exists.
bool TQFindVideoCompressor(const std::string& name, std::uint32_t* fourCC);

// Whether frames can be compressed with the code: the compressors' libraries are loaded on
// first use, and a machine may lack them. When they are missing, *why says which and how to
// get them.
bool TQVideoCompressorAvailable(std::uint32_t fourCC, std::string* why);

// A compressor for a code; null for uncompressed and unknown codes. `quality` runs from 0
// to 10000, -1 for the codec's default; lossless codecs ignore it.
std::unique_ptr<ITQVideoCompressor> TQCreateVideoCompressor(std::uint32_t fourCC, std::int32_t quality);

} // namespace Tolvark::Platform

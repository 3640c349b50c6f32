#pragma once
// Records and codes shared by the AVI writer and its compressors. The records keep the
// layout they have in RIFF files, so they are written out as they stand.
#include "platform/TQFourCC.h"

#include <cstdint>
#include <string>

namespace Tolvark::Platform {

constexpr std::uint32_t TQ_STREAM_VIDEO = TQMakeFourCC('v', 'i', 'd', 's');
constexpr std::uint32_t TQ_STREAM_AUDIO = TQMakeFourCC('a', 'u', 'd', 's');
// The handler code of uncompressed device-independent bitmaps.
constexpr std::uint32_t TQ_CODEC_DIB = TQMakeFourCC('D', 'I', 'B', ' ');
// Bitmap compression "none": bottom-up rows, each padded to 4 bytes.
constexpr std::uint32_t TQ_BI_RGB = 0;

// Sample flags of Write and of the file's index.
constexpr std::uint32_t TQ_AVI_KEYFRAME = 0x10;

enum TQAviResult : std::int32_t {
    TQ_AVI_OK = 0,
    TQ_AVI_INVALID_PARAM = -1,
    TQ_AVI_NOT_OPEN = -2,       // the file is closed or was never opened
    TQ_AVI_NO_FORMAT = -3,      // samples written before the stream's format
    TQ_AVI_FILE_ERROR = -4,     // creating, writing or seeking the file failed
    TQ_AVI_FILE_TOO_LARGE = -5, // the file would outgrow its size limit
    TQ_AVI_UNSUPPORTED = -6,    // no such compressor, or it refused the format
    TQ_AVI_HEADER_FULL = -7,    // the stream headers no longer fit in front of the data
};

#pragma pack(push, 1)
struct TQBitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0; // positive: bottom-up rows
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = TQ_BI_RGB;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(TQBitmapInfoHeader) == 40);

// Bytes of one bitmap row as stored: rows are padded to a multiple of 4 bytes.
constexpr std::uint32_t TQBitmapStride(std::int32_t width, std::uint16_t bitCount)
{
    return ((static_cast<std::uint32_t>(width) * bitCount + 31) / 32) * 4;
}

// A 24-bit uncompressed bottom-up bitmap header for a frame size.
TQBitmapInfoHeader TQMakeBitmapHeader(std::int32_t width, std::int32_t height);

struct TQAviRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What a stream is: its kind, handler, time base (rate / scale samples a second), buffer
// and sample size (0 for video, bytes per sample frame for audio), quality and name.
struct TQAviStreamInfo {
    std::uint32_t type = TQ_STREAM_VIDEO;
    std::uint32_t handler = 0;
    std::uint32_t scale = 1;
    std::uint32_t rate = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t sampleSize = 0;
    std::int32_t quality = -1;
    TQAviRect frame;
    std::string name;
};

} // namespace Tolvark::Platform

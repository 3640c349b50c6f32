#pragma once
// Compresses uncompressed bottom-up frames for a video stream.
#include "platform/video/TQAviTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tolvark::Platform {

class ITQVideoCompressor {
public:
    virtual ~ITQVideoCompressor() = default;

    // Prepares for frames of `input` (24-bit, no compression) at rate / scale frames a
    // second and returns the stream format of the compressed frames (a bitmap header
    // followed by the codec's own data). False with a reason when the codec refuses.
    virtual bool Begin(const TQBitmapInfoHeader& input, std::uint32_t rate, std::uint32_t scale,
                       std::vector<std::uint8_t>* format, std::string* error) = 0;
    // Compresses one frame, rows padded to 4 bytes or not. An empty result is a frame the
    // codec dropped.
    virtual bool Compress(const std::uint8_t* frame, std::uint32_t bytes, std::vector<std::uint8_t>* packet,
                          bool* keyFrame) = 0;
};

} // namespace Tolvark::Platform

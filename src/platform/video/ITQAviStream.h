#pragma once
// One stream of an AVI file being written: its format first, then its samples in order.
#include <cstdint>

namespace Tolvark::Platform {

class ITQAviStream {
public:
    virtual ~ITQAviStream() = default;

    // The stream's format record: a bitmap header (plus codec data) for video, a wave
    // format for audio. May be set again only while nothing has been written.
    virtual std::int32_t SetFormat(const void* format, std::uint32_t bytes) = 0;
    // Writes `samples` samples from `start` (-1: after the last one). A start beyond the end
    // fills the gap with empty frames or silence; rewriting earlier samples is refused.
    // Video takes one frame per call. The optional outputs tell what was written.
    virtual std::int32_t Write(std::int32_t start, std::int32_t samples, const void* data,
                               std::uint32_t bytes, std::uint32_t flags, std::int32_t* samplesWritten,
                               std::int32_t* bytesWritten) = 0;
    // Samples written so far.
    virtual std::int32_t GetLength() const = 0;
};

} // namespace Tolvark::Platform

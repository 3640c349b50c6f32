#pragma once
// A video stream that compresses its frames before they go into another stream of the file:
// it takes the uncompressed format and frames and gives the target the compressed ones.
#include "platform/video/ITQAviStream.h"
#include "platform/video/ITQVideoCompressor.h"

#include <memory>
#include <vector>

namespace Tolvark::Platform {

class CTQAviCompressedStream : public ITQAviStream {
public:
    // `rate` / `scale`: the target's frames per second, which some codecs need to know.
    CTQAviCompressedStream(std::shared_ptr<ITQAviStream> target,
                           std::unique_ptr<ITQVideoCompressor> compressor, std::uint32_t rate,
                           std::uint32_t scale);

    std::int32_t SetFormat(const void* format, std::uint32_t bytes) override;
    std::int32_t Write(std::int32_t start, std::int32_t samples, const void* data, std::uint32_t bytes,
                       std::uint32_t flags, std::int32_t* samplesWritten,
                       std::int32_t* bytesWritten) override;
    std::int32_t GetLength() const override { return m_target->GetLength(); }

    // Why the compressor refused the last format, if it did.
    const std::string& GetError() const { return m_error; }

private:
    std::shared_ptr<ITQAviStream> m_target;
    std::unique_ptr<ITQVideoCompressor> m_compressor;
    std::uint32_t m_uRate, m_uScale;
    bool m_bReady = false;
    std::vector<std::uint8_t> m_packet;
    std::string m_error;
};

// What the capture asks for: the stream to write frames into, compressing with `fourCC`
// (0 or "DIB ": the source stream itself). TQ_AVI_UNSUPPORTED for unknown codes.
std::int32_t TQMakeCompressedStream(const std::shared_ptr<ITQAviStream>& source, std::uint32_t fourCC,
                                    std::int32_t quality, std::uint32_t rate, std::uint32_t scale,
                                    std::shared_ptr<ITQAviStream>* compressed);

} // namespace Tolvark::Platform

/*
 * Sits in front of another stream and turns each uncompressed frame into one compressed packet for
 * it. SetFormat has to succeed first: it starts the compressor, which returns the compressed
 * format record, and the target must accept that record too. Write then reuses one packet buffer
 * for each frame and passes the target's result back. TQMakeCompressedStream decides whether such
 * a wrapper is needed at all.
 */
#include "platform/video/CTQAviCompressedStream.h"

#include "platform/video/TQVideoCompressors.h"

#include <cstring>

namespace Tolvark::Platform {

CTQAviCompressedStream::CTQAviCompressedStream(std::shared_ptr<ITQAviStream> target,
                                               std::unique_ptr<ITQVideoCompressor> compressor,
                                               std::uint32_t rate, std::uint32_t scale)
    : m_target(std::move(target)), m_compressor(std::move(compressor)), m_uRate(rate), m_uScale(scale)
{
}

std::int32_t CTQAviCompressedStream::SetFormat(const void* format, std::uint32_t bytes)
{
    if (!format || bytes < sizeof(TQBitmapInfoHeader)) return TQ_AVI_INVALID_PARAM;
    TQBitmapInfoHeader input;
    std::memcpy(&input, format, sizeof input);
    std::vector<std::uint8_t> compressed;
    // Cleared before Begin, so after a refused format Write answers TQ_AVI_NO_FORMAT until a later
    // SetFormat succeeds.
    m_bReady = false;
    if (!m_compressor->Begin(input, m_uRate, m_uScale, &compressed, &m_error)) return TQ_AVI_UNSUPPORTED;
    const std::int32_t rc =
        m_target->SetFormat(compressed.data(), static_cast<std::uint32_t>(compressed.size()));
    m_bReady = rc == TQ_AVI_OK;
    return rc;
}

std::int32_t CTQAviCompressedStream::Write(std::int32_t start, std::int32_t samples, const void* data,
                                           std::uint32_t bytes, std::uint32_t flags,
                                           std::int32_t* samplesWritten, std::int32_t* bytesWritten)
{
    if (samplesWritten) *samplesWritten = 0;
    if (bytesWritten) *bytesWritten = 0;
    if (!m_bReady) return TQ_AVI_NO_FORMAT;
    // One call is one frame, because the compressor makes a single packet from the data.
    if (samples != 1 || !data) return TQ_AVI_INVALID_PARAM;
    bool key = false;
    if (!m_compressor->Compress(static_cast<const std::uint8_t*>(data), bytes, &m_packet, &key))
        return TQ_AVI_INVALID_PARAM;
    // The compressor knows whether its packet stands alone, so its answer replaces the caller's
    // key frame bit; the other flags pass through.
    flags = key ? (flags | TQ_AVI_KEYFRAME) : (flags & ~TQ_AVI_KEYFRAME);
    return m_target->Write(start, 1, m_packet.data(), static_cast<std::uint32_t>(m_packet.size()), flags,
                           samplesWritten, bytesWritten);
}

std::int32_t TQMakeCompressedStream(const std::shared_ptr<ITQAviStream>& source, std::uint32_t fourCC,
                                    std::int32_t quality, std::uint32_t rate, std::uint32_t scale,
                                    std::shared_ptr<ITQAviStream>* compressed)
{
    if (!compressed || !source) return TQ_AVI_INVALID_PARAM;
    compressed->reset();
    // Without compression the caller shares ownership of the source itself, and quality, rate and
    // scale go unused.
    if (fourCC == 0 || fourCC == TQ_CODEC_DIB) {
        *compressed = source;
        return TQ_AVI_OK;
    }
    auto compressor = TQCreateVideoCompressor(fourCC, quality);
    if (!compressor) return TQ_AVI_UNSUPPORTED;
    *compressed = std::make_shared<CTQAviCompressedStream>(source, std::move(compressor), rate, scale);
    return TQ_AVI_OK;
}

} // namespace Tolvark::Platform

#pragma once
// A compressor on libavcodec: converts the bottom-up BGR frames with libswscale into the
// codec's picture format and encodes each one into one packet. The libraries are loaded when
// the first compressor begins (see CTQAvCodecLibrary); Begin fails with the reason when they
// are missing.
#include "platform/video/ITQVideoCompressor.h"

#include <memory>

namespace Tolvark::Platform {

class CTQAvCodecCompressor : public ITQVideoCompressor {
public:
    // `codecId` is libavcodec's codec number; only intra-frame codecs belong here, since
    // every frame must come out at once.
    CTQAvCodecCompressor(int codecId, std::uint32_t fourCC, std::int32_t quality);
    ~CTQAvCodecCompressor() override;

    bool Begin(const TQBitmapInfoHeader& input, std::uint32_t rate, std::uint32_t scale,
               std::vector<std::uint8_t>* format, std::string* error) override;
    bool Compress(const std::uint8_t* frame, std::uint32_t bytes, std::vector<std::uint8_t>* packet,
                  bool* keyFrame) override;

private:
    struct Codec;
    std::unique_ptr<Codec> m_codec;
    int m_iCodecId;
    std::uint32_t m_uFourCC;
    std::int32_t m_iQuality;
    TQBitmapInfoHeader m_input;
};

} // namespace Tolvark::Platform

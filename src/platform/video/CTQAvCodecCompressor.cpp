/*
 * Encodes raw 24-bit frames one by one through function pointers taken from CTQAvCodecLibrary.
 * Begin must succeed first: it opens the encoder, prepares a reusable picture, packet and colour
 * converter, and writes the stream's format header. Compress then converts a frame into that
 * picture, sends it to the encoder and copies out the resulting packet. The state between calls
 * lives in Codec, and the input header is kept because its signed height tells the row order.
 */
#include "platform/video/CTQAvCodecCompressor.h"

#include "platform/video/CTQAvCodecLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tolvark::Platform {

// Owns the encoder's objects but merely refers to the library, which must outlive it. The free
// functions accept null, so a Codec that Begin abandons halfway releases just what it had
// obtained.
struct CTQAvCodecCompressor::Codec {
    explicit Codec(const CTQAvCodecLibrary& library) : av(library) {}

    const CTQAvCodecLibrary& av;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::int64_t pts = 0;

    ~Codec()
    {
        av.sws_freeContext(scaler);
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        av.avcodec_free_context(&context);
    }
};

namespace {

std::string AvErrorText(const CTQAvCodecLibrary& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

// Lossless codecs keep the colours as they are; the others take JPEG-range 4:2:0.
AVPixelFormat PictureFormatFor(const AVCodec* codec)
{
    // The order here decides, not the codec's own: the first entry the codec also lists wins.
    // Without a match the codec's first format is taken, and without a list the answer is
    // AV_PIX_FMT_NONE.
    const AVPixelFormat preferred[] = {AV_PIX_FMT_0RGB32, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUVJ420P,
                                       AV_PIX_FMT_YUV420P};
    for (AVPixelFormat wanted : preferred)
        for (const AVPixelFormat* p = codec->pix_fmts; p && *p != AV_PIX_FMT_NONE; ++p)
            if (*p == wanted) return wanted;
    return codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_NONE;
}

// 0..10000 onto the JPEG quantiser scale 31..2; the default is a clean picture.
int QuantiserFor(std::int32_t quality)
{
    if (quality < 0) return 3;
    const std::int32_t q = std::min<std::int32_t>(quality, 10000);
    // Higher quality means a smaller quantiser: 10000 gives 2, 5000 gives 2 + 14 = 16 and 0 gives
    // 31.
    return 2 + (10000 - q) * 29 / 10000;
}

} // namespace

CTQAvCodecCompressor::CTQAvCodecCompressor(int codecId, std::uint32_t fourCC, std::int32_t quality)
    : m_iCodecId(codecId), m_uFourCC(fourCC), m_iQuality(quality)
{
}

// Defined here, where Codec is complete, because unique_ptr needs the full type to delete it.
CTQAvCodecCompressor::~CTQAvCodecCompressor() = default;

bool CTQAvCodecCompressor::Begin(const TQBitmapInfoHeader& input, std::uint32_t rate, std::uint32_t scale,
                                 std::vector<std::uint8_t>* format, std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (input.bitCount != 24 || input.compression != TQ_BI_RGB || input.width <= 0 || input.height == 0 ||
        rate == 0 || scale == 0)
        return fail("the compressor takes 24-bit uncompressed frames");
    std::string unavailable;
    const CTQAvCodecLibrary* library = CTQAvCodecLibrary::Shared(&unavailable);
    if (!library) return fail(unavailable);
    const CTQAvCodecLibrary& av = *library;
    const AVCodec* codec = av.avcodec_find_encoder(static_cast<AVCodecID>(m_iCodecId));
    if (!codec) return fail("libavcodec has no such encoder");

    // Kept in a local until everything has worked, so a failed Begin frees the new state and
    // leaves an earlier encoder in place.
    auto state = std::make_unique<Codec>(av);
    AVCodecContext* c = state->context = av.avcodec_alloc_context3(codec);
    if (!c) return fail("out of memory");
    c->width = input.width;
    c->height = std::abs(input.height);
    int num = 0, den = 0;
    // One frame lasts scale / rate seconds. A rate of 50 with scale 2 reduces to a time base of
    // 1/25 and a frame rate of 25/1.
    av.av_reduce(&num, &den, scale, rate, INT32_MAX);
    c->time_base = {num, den};
    c->framerate = {den, num};
    c->pix_fmt = PictureFormatFor(codec);
    c->codec_tag = m_uFourCC;
    c->gop_size = 1; // every frame stands alone, so every index entry is a seek point
    c->thread_count = 1;
    const bool yuv = c->pix_fmt == AV_PIX_FMT_YUVJ420P || c->pix_fmt == AV_PIX_FMT_YUV420P;
    if (yuv) {
        c->color_range = AVCOL_RANGE_JPEG;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag the encoder works at a fixed quantiser, which it expects in lambda
        // units, hence the factor.
        c->global_quality = FF_QP2LAMBDA * QuantiserFor(m_iQuality);
    }
    // The settings above must be in place before this call. It may also fill extradata, which the
    // format header below needs.
    if (const int rc = av.avcodec_open2(c, codec, nullptr); rc < 0)
        return fail("cannot open the encoder: " + AvErrorText(av, rc));

    state->frame = av.av_frame_alloc();
    state->packet = av.av_packet_alloc();
    if (!state->frame || !state->packet) return fail("out of memory");
    // av_frame_get_buffer works out the plane sizes from these three fields, so they come first.
    state->frame->format = c->pix_fmt;
    state->frame->width = c->width;
    state->frame->height = c->height;
    if (av.av_frame_get_buffer(state->frame, 0) < 0) return fail("out of memory");
    // The full-range "J" formats have the memory layout of the plain ones; the range is set
    // below (the converter no longer takes the "J" names).
    const AVPixelFormat converted = yuv ? AV_PIX_FMT_YUV420P : c->pix_fmt;
    state->scaler = av.sws_getContext(c->width, c->height, AV_PIX_FMT_BGR24, c->width, c->height, converted,
                                      SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!state->scaler) return fail("no conversion into the encoder's picture format");
    if (yuv) {
        // Full-range output, as JPEG pictures are.
        const int* coefficients = av.sws_getCoefficients(SWS_CS_ITU601);
        // The two 1s select full range for input and output; brightness 0 and 1 << 16 (1.0 in
        // 16.16 fixed point) leave the picture unchanged.
        av.sws_setColorspaceDetails(state->scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }

    TQBitmapInfoHeader out = input;
    // The size covers the header plus the codec's extra bytes, which are appended directly behind
    // it.
    out.size = static_cast<std::uint32_t>(sizeof out + c->extradata_size);
    out.compression = m_uFourCC;
    // This is the size of an uncompressed frame, 921600 for 640 x 480, not that of a packet.
    out.sizeImage = static_cast<std::uint32_t>(c->width) * c->height * 3;
    format->resize(sizeof out);
    std::memcpy(format->data(), &out, sizeof out);
    if (c->extradata_size > 0) format->insert(format->end(), c->extradata, c->extradata + c->extradata_size);
    m_input = input;
    m_codec = std::move(state);
    return true;
}

bool CTQAvCodecCompressor::Compress(const std::uint8_t* frame, std::uint32_t bytes,
                                    std::vector<std::uint8_t>* packet, bool* keyFrame)
{
    // Cleared before any check, so a failed call leaves no data from the previous frame.
    packet->clear();
    *keyFrame = false;
    if (!m_codec || !frame) return false;
    const int width = m_input.width;
    const int height = std::abs(m_input.height);
    const std::uint32_t tight = static_cast<std::uint32_t>(width) * 3;
    const std::uint32_t padded = TQBitmapStride(width, 24);
    int stride = 0;
    // The byte count alone tells whether rows are padded or tight; any other count is refused. The
    // 64-bit products cannot wrap into a false match.
    if (bytes == std::uint64_t{padded} * height)
        stride = static_cast<int>(padded);
    else if (bytes == std::uint64_t{tight} * height)
        stride = static_cast<int>(tight);
    else
        return false;

    // Positive heights are stored bottom row first: read the rows backwards.
    const std::uint8_t* source = frame;
    int sourceStride = stride;
    if (m_input.height > 0) {
        // With 480 rows of 1920 bytes this points at byte 919680, the start of the last stored
        // row, and the negative stride walks back from there.
        source = frame + static_cast<std::ptrdiff_t>(height - 1) * stride;
        sourceStride = -stride;
    }
    const CTQAvCodecLibrary& av = m_codec->av;
    AVFrame* picture = m_codec->frame;
    // The encoder may still hold a reference to the previous picture's buffer; this call then
    // provides a fresh one instead of letting sws_scale overwrite it.
    if (av.av_frame_make_writable(picture) < 0) return false;
    av.sws_scale(m_codec->scaler, &source, &sourceStride, 0, height, picture->data, picture->linesize);
    // Counts in time base units, one per frame. The number is used up even if encoding fails
    // afterwards.
    picture->pts = m_codec->pts++;
    if (av.avcodec_send_frame(m_codec->context, picture) < 0) return false;
    const int rc = av.avcodec_receive_packet(m_codec->context, m_codec->packet);
    // The encoder took the frame but has no packet yet. This counts as success, so callers must
    // expect an empty packet.
    if (rc == AVERROR(EAGAIN)) return true;
    if (rc < 0) return false;
    // The bytes are copied out before av_packet_unref releases them.
    packet->assign(m_codec->packet->data, m_codec->packet->data + m_codec->packet->size);
    *keyFrame = (m_codec->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av.av_packet_unref(m_codec->packet);
    return true;
}

} // namespace Tolvark::Platform

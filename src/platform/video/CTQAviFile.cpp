/*
 * Keeps the AVI file consistent around one offset, m_uEnd, where the next chunk goes. Create
 * reserves the header room and an empty 'movi' list, CreateStream and SetFormat describe the
 * streams, and Write checks a call, fills gaps, pads rows and hands the payload to WriteChunk.
 * WriteChunk appends the chunk and its index entry together, and m_uEnd moves only after success.
 * Close puts the index at m_uEnd and then builds the final headers from the counts kept per
 * stream. The same BuildHeaders run checks beforehand that those headers will fit.
 */
#include "platform/video/CTQAviFile.h"

#include "platform/video/CTQAviFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Tolvark::Platform {

namespace {

// The headers are written last, into this room in front of the 'movi' list.
constexpr std::uint64_t kMoviListOffset = 8192;
// The 12 bytes are 'LIST', its size and 'movi', so the first chunk starts at 8204.
constexpr std::uint64_t kMoviDataOffset = kMoviListOffset + 12;
constexpr std::size_t kMaxStreams = 100; // chunk ids carry the stream number in two digits
constexpr std::uint32_t kHasIndex = 0x10;

// Collects RIFF data in a growing buffer. Open lists are remembered as offsets, not pointers,
// because appending may move the buffer.
class HeaderBuilder {
public:
    void FourCC(std::uint32_t code) { U32(code); }
    void U16(std::uint16_t v) { Bytes(&v, 2); } // the machine is little-endian, as the file
    void U32(std::uint32_t v) { Bytes(&v, 4); }
    void Bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void PadEven()
    {
        // RIFF chunks start at even offsets. The filler byte is not counted in the chunk's own
        // size, but it does count in the enclosing list.
        if (m_bytes.size() % 2) m_bytes.push_back(0);
    }
    // Opens a LIST; Close fills in its size.
    std::size_t OpenList(std::uint32_t type)
    {
        const std::size_t at = m_bytes.size();
        FourCC(TQMakeFourCC('L', 'I', 'S', 'T'));
        U32(0);
        FourCC(type);
        return at;
    }
    void CloseList(std::size_t at)
    {
        // A list's size leaves out its own 'LIST' code and size field, 8 bytes. A list holding
        // nothing but its type is 12 bytes long and gets size 4.
        const auto size = static_cast<std::uint32_t>(m_bytes.size() - at - 8);
        std::memcpy(m_bytes.data() + at + 4, &size, 4);
    }
    void Chunk(std::uint32_t id, const void* data, std::size_t n)
    {
        FourCC(id);
        U32(static_cast<std::uint32_t>(n));
        Bytes(data, n);
        PadEven();
    }
    std::vector<std::uint8_t>& Result() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

bool IsBitmapFormat(const std::vector<std::uint8_t>& format)
{
    return format.size() >= sizeof(TQBitmapInfoHeader);
}

// The caller must have checked IsBitmapFormat first, since this copies a whole header without
// looking at the length.
TQBitmapInfoHeader BitmapOf(const std::vector<std::uint8_t>& format)
{
    TQBitmapInfoHeader header;
    std::memcpy(&header, format.data(), sizeof header);
    return header;
}

bool IsUncompressedBitmap(const TQAviStreamInfo& info, const std::vector<std::uint8_t>& format)
{
    return info.type == TQ_STREAM_VIDEO && IsBitmapFormat(format) &&
           BitmapOf(format).compression == TQ_BI_RGB;
}

// Stream 7 becomes "07wb" for sound, "07db" for uncompressed pictures and "07dc" for anything
// else. An index of 100 or more would not give two digits, hence kMaxStreams.
std::uint32_t ChunkIdFor(std::size_t index, const TQAviStreamInfo& info,
                         const std::vector<std::uint8_t>& format)
{
    const char tens = static_cast<char>('0' + index / 10);
    const char ones = static_cast<char>('0' + index % 10);
    if (info.type == TQ_STREAM_AUDIO) return TQMakeFourCC(tens, ones, 'w', 'b');
    if (IsUncompressedBitmap(info, format)) return TQMakeFourCC(tens, ones, 'd', 'b');
    return TQMakeFourCC(tens, ones, 'd', 'c');
}

// The stream header stores its rectangle in 16-bit fields; a width of 40000 is stored as 32767
// instead of wrapping to a negative number.
std::int16_t Clamp16(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

// Chunk offsets and RIFF sizes are stored in 32 bits, so a larger limit is cut down to what they
// can hold.
CTQAviFile::CTQAviFile(Key, int fileDescriptor, std::uint64_t sizeLimit)
    : m_iFile(fileDescriptor), m_uSizeLimit(std::min<std::uint64_t>(sizeLimit, 0xFFFFFFFFull)), m_uEnd(0)
{
}

CTQAviFile::~CTQAviFile()
{
    Close();
}

std::shared_ptr<CTQAviFile> CTQAviFile::Create(const std::string& path, std::int32_t* result,
                                               std::uint64_t sizeLimit)
{
    // Set to failure up front, so both early returns below report it.
    if (result) *result = TQ_AVI_FILE_ERROR;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return nullptr;
    auto avi = std::make_shared<CTQAviFile>(Key{}, file, sizeLimit);
    // Room for the headers, then the 'movi' list whose size is filled in at the end.
    std::vector<std::uint8_t> start(kMoviDataOffset, 0);
    HeaderBuilder movi;
    movi.OpenList(TQMakeFourCC('m', 'o', 'v', 'i'));
    std::memcpy(start.data() + kMoviListOffset, movi.Result().data(), 12);
    if (!avi->WriteAt(0, start.data(), start.size())) {
        // Drops the descriptor first; otherwise the destructor would run Close and try to finish
        // the file.
        avi->Abandon();
        return nullptr;
    }
    avi->m_uEnd = kMoviDataOffset;
    if (result) *result = TQ_AVI_OK;
    return avi;
}

std::int32_t CTQAviFile::CreateStream(const TQAviStreamInfo& info, std::shared_ptr<ITQAviStream>* stream)
{
    if (!stream) return TQ_AVI_INVALID_PARAM;
    stream->reset();
    if (m_iFile < 0) return TQ_AVI_NOT_OPEN;
    // BuildHeaders divides by both values, one for the byte rate and the other for the frame
    // duration.
    if (info.rate == 0 || info.scale == 0) return TQ_AVI_INVALID_PARAM;
    if (m_streams.size() >= kMaxStreams) return TQ_AVI_HEADER_FULL;
    m_streams.push_back({});
    m_streams.back().info = info;
    // The stream is added on trial, because the check builds the real headers from m_streams. If
    // they are too big it is removed again before a handle to it exists.
    if (!HeadersFit()) {
        m_streams.pop_back();
        return TQ_AVI_HEADER_FULL;
    }
    *stream = std::make_shared<CTQAviFileStream>(shared_from_this(), m_streams.size() - 1);
    return TQ_AVI_OK;
}

std::int32_t CTQAviFile::SetFormat(std::size_t index, const void* format, std::uint32_t bytes)
{
    if (m_iFile < 0) return TQ_AVI_NOT_OPEN;
    Stream& stream = m_streams[index];
    // The format may be replaced until the first sample is written. After that, stored chunks
    // depend on it.
    if (!format || bytes == 0 || stream.length > 0) return TQ_AVI_INVALID_PARAM;
    const auto* p = static_cast<const std::uint8_t*>(format);
    std::vector<std::uint8_t> record(p, p + bytes);
    if (stream.info.type == TQ_STREAM_VIDEO && !IsBitmapFormat(record)) return TQ_AVI_INVALID_PARAM;
    if (IsUncompressedBitmap(stream.info, record)) {
        // Frames are stored with padded rows whatever the caller gives (see PadRows).
        TQBitmapInfoHeader header = BitmapOf(record);
        // A negative height marks a picture stored top row first, so the size uses its absolute
        // value.
        header.sizeImage = TQBitmapStride(header.width, header.bitCount) * std::abs(header.height);
        std::memcpy(record.data(), &header, sizeof header);
    }
    // After the swap, record holds the previous format, which a second swap restores if the new
    // one makes the headers too big.
    std::swap(stream.format, record);
    if (!HeadersFit()) {
        std::swap(stream.format, record);
        return TQ_AVI_HEADER_FULL;
    }
    // Comes after the format is accepted, because the id depends on its compression.
    stream.chunkId = ChunkIdFor(index, stream.info, stream.format);
    return TQ_AVI_OK;
}

std::int32_t CTQAviFile::GetLength(std::size_t index) const
{
    return static_cast<std::int32_t>(m_streams[index].length);
}

std::int32_t CTQAviFile::Write(std::size_t index, std::int32_t start, std::int32_t samples, const void* data,
                               std::uint32_t bytes, std::uint32_t flags, std::int32_t* samplesWritten,
                               std::int32_t* bytesWritten)
{
    if (samplesWritten) *samplesWritten = 0;
    if (bytesWritten) *bytesWritten = 0;
    if (m_iFile < 0) return TQ_AVI_NOT_OPEN;
    Stream& stream = m_streams[index];
    if (stream.format.empty()) return TQ_AVI_NO_FORMAT;
    const bool sampled = stream.info.sampleSize > 0;
    // Fixed-size samples must match the byte count exactly: 100 samples of 4 bytes need 400 bytes.
    // The product is taken in 64 bits so it can't wrap into a match. With sampleSize 0 a call
    // carries one frame, which may be empty.
    const bool sizeOk =
        sampled ? std::uint64_t{bytes} == std::uint64_t(samples) * stream.info.sampleSize && samples > 0
                : samples == 1;
    if (!sizeOk || (!data && bytes > 0) || start < -1 || bytes > 0x7FFFFFFF) return TQ_AVI_INVALID_PARAM;
    // A start of -1 appends. Otherwise start must not lie before the end of the stream: at length
    // 3, a start of 5 first fills two missing samples, and a start of 2 is refused.
    const std::uint32_t at = start < 0 ? stream.length : static_cast<std::uint32_t>(start);
    if (at < stream.length) return TQ_AVI_INVALID_PARAM;
    if (at > stream.length)
        if (const std::int32_t rc = FillGap(index, at - stream.length); rc != TQ_AVI_OK) return rc;

    // May switch to the stream's scratch buffer and raise bytes to the padded size, which is then
    // the size stored and reported.
    const std::uint8_t* payload = PadRows(stream, data, &bytes);
    // Uncompressed frames depend on no other frame, so each is a key frame whatever the caller
    // says. Chunks of fixed-size samples are marked the same way below.
    if (!sampled && IsUncompressedBitmap(stream.info, stream.format)) flags |= TQ_AVI_KEYFRAME;
    if (const std::int32_t rc = WriteChunk(stream, payload, bytes, sampled ? TQ_AVI_KEYFRAME : flags);
        rc != TQ_AVI_OK)
        return rc;
    stream.length += sampled ? static_cast<std::uint32_t>(samples) : 1;
    if (samplesWritten) *samplesWritten = samples;
    if (bytesWritten) *bytesWritten = static_cast<std::int32_t>(bytes);
    return TQ_AVI_OK;
}

// Brings the stream up to the requested start. The length grows after each chunk, so if a write
// fails midway it still matches what is in the file, and a later call can carry on from there.
std::int32_t CTQAviFile::FillGap(std::size_t index, std::uint32_t missing)
{
    Stream& stream = m_streams[index];
    if (stream.info.sampleSize == 0) {
        // Empty chunks: players show the previous frame again.
        for (; missing > 0; --missing, ++stream.length)
            if (const std::int32_t rc = WriteChunk(stream, nullptr, 0, 0); rc != TQ_AVI_OK) return rc;
        return TQ_AVI_OK;
    }
    constexpr std::uint32_t kPieceBytes = 1 << 16;
    // With 4-byte samples a piece holds 16384 of them. A sample larger than 64 KiB still gets a
    // piece of its own, so the loop always advances.
    const std::uint32_t pieceSamples = std::max<std::uint32_t>(1, kPieceBytes / stream.info.sampleSize);
    const std::vector<std::uint8_t> silence(std::size_t{pieceSamples} * stream.info.sampleSize, 0);
    while (missing > 0) {
        const std::uint32_t n = std::min(missing, pieceSamples);
        if (const std::int32_t rc =
                WriteChunk(stream, silence.data(), n * stream.info.sampleSize, TQ_AVI_KEYFRAME);
            rc != TQ_AVI_OK)
            return rc;
        stream.length += n;
        missing -= n;
    }
    return TQ_AVI_OK;
}

// Returns the caller's data untouched unless it is an uncompressed picture of exactly the unpadded
// size. If 3 pixels of 24 bits take 9 bytes and the stride is 12, two rows grow from 18 to 24
// bytes. The returned scratch memory is overwritten by the stream's next padded frame.
const std::uint8_t* CTQAviFile::PadRows(Stream& stream, const void* data, std::uint32_t* bytes) const
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!IsUncompressedBitmap(stream.info, stream.format)) return p;
    const TQBitmapInfoHeader header = BitmapOf(stream.format);
    // Below 8 bits per pixel a row may not fill whole bytes, so such frames are passed on as they
    // are.
    if (header.bitCount % 8 != 0 || header.width <= 0) return p;
    const std::uint32_t tight = static_cast<std::uint32_t>(header.width) * header.bitCount / 8;
    const std::uint32_t stride = TQBitmapStride(header.width, header.bitCount);
    const auto rows = static_cast<std::uint32_t>(std::abs(header.height));
    if (tight == stride || *bytes != std::uint64_t{tight} * rows) return p;
    // Zeroing the buffer also supplies the padding at the end of each row.
    stream.padded.assign(std::size_t{stride} * rows, 0);
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(stream.padded.data() + std::size_t{row} * stride, p + std::size_t{row} * tight, tight);
    *bytes = stride * rows;
    return stream.padded.data();
}

std::int32_t CTQAviFile::WriteChunk(Stream& stream, const void* data, std::uint32_t bytes,
                                    std::uint32_t flags)
{
    // Eight bytes of id and size, the payload, and a pad byte if it is odd: 5 bytes of data take
    // 14 in the file.
    const std::uint64_t total = 8 + std::uint64_t{bytes} + (bytes & 1);
    // Space for the index is held back with every chunk, counting the new entry. With 3 entries
    // present that is 8 + 4 * 16 = 72 bytes, so Close can still write the index within the limit.
    const std::uint64_t indexBytes = 8 + (m_index.size() + 1) * sizeof(IndexEntry);
    if (m_uEnd + total + indexBytes > m_uSizeLimit) return TQ_AVI_FILE_TOO_LARGE;
    // Frames go from the caller's memory to the file without a copy in between.
    const std::uint32_t header[2] = {stream.chunkId, bytes};
    const std::uint8_t pad = 0;
    const void* pieces[3] = {header, data, &pad};
    // The size in the header leaves out the pad byte. An empty frame passes null data with size 0,
    // which WritePiecesAt skips.
    const std::size_t sizes[3] = {sizeof header, bytes, bytes & 1u};
    // A failed write leaves m_uEnd where it was: the next chunk, or the index, goes there.
    if (!WritePiecesAt(m_uEnd, pieces, sizes, 3)) return TQ_AVI_FILE_ERROR;
    // Index offsets count from the 'movi' code, not from the start of the file: the first chunk,
    // at 8204, gets 8204 - 8200 = 4.
    m_index.push_back({stream.chunkId, flags & TQ_AVI_KEYFRAME,
                       static_cast<std::uint32_t>(m_uEnd - (kMoviListOffset + 8)), bytes});
    m_uEnd += total;
    stream.largestChunk = std::max(stream.largestChunk, bytes);
    stream.bytes += bytes;
    return TQ_AVI_OK;
}

bool CTQAviFile::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes)
{
    const void* pieces[1] = {data};
    return WritePiecesAt(offset, pieces, &bytes, 1);
}

// Writes up to four pieces one after another from the given offset, and returns true only when all
// their bytes are out. On failure some of them may already be in the file.
bool CTQAviFile::WritePiecesAt(std::uint64_t offset, const void* const* pieces, const std::size_t* sizes,
                               int count)
{
    iovec vectors[4];
    int n = 0;
    for (int i = 0; i < count && n < 4; ++i)
        if (sizes[i] > 0) vectors[n++] = {const_cast<void*>(pieces[i]), sizes[i]};
    iovec* next = vectors;
    while (n > 0) {
        const ssize_t done = pwritev(m_iFile, next, n, static_cast<off_t>(offset));
        // An interrupted call is repeated. A result of 0 counts as failure, since retrying without
        // progress could loop forever.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        offset += static_cast<std::uint64_t>(done);
        // Skip what went out; a short write continues inside the current piece.
        for (auto left = static_cast<std::size_t>(done); left > 0;) {
            // If 50 bytes of an 8-byte header and 100 bytes of data went out, the header is used
            // up and the data piece resumes at byte 42.
            const std::size_t step = std::min(left, next->iov_len);
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + step;
            next->iov_len -= step;
            left -= step;
            if (next->iov_len == 0) {
                ++next;
                --n;
            }
        }
    }
    return true;
}

bool CTQAviFile::HeadersFit() const
{
    // The room left over is filled by a 'JUNK' chunk, which takes at least 8 bytes.
    const std::size_t size = BuildHeaders().size();
    // A gap of 1 to 7 bytes could not hold the filler chunk's own header: 8184 bytes fit and 8192
    // fit exactly, but 8188 do not.
    return size + 8 <= kMoviListOffset || size == kMoviListOffset;
}

// The length depends only on the streams, their formats and their names; counts and sizes sit in
// fixed-width fields. So a check made by HeadersFit before writing still holds when Close builds
// the final version.
std::vector<std::uint8_t> CTQAviFile::BuildHeaders() const
{
    const Stream* video = nullptr;
    std::uint64_t bytesPerSec = 0;
    std::uint32_t largest = 0;
    for (const Stream& s : m_streams) {
        // The first video stream supplies the frame duration, frame count and picture size of the
        // main header.
        if (!video && s.info.type == TQ_STREAM_VIDEO) video = &s;
        // Fixed-size samples give an exact rate, such as 4 * 44100 / 1 = 176400 bytes per second.
        // For frames the largest chunk so far stands for all of them, which gives an upper
        // estimate.
        const std::uint32_t chunkRate =
            s.info.sampleSize > 0 ? s.info.sampleSize : std::max(s.largestChunk, 1u);
        bytesPerSec += std::uint64_t{chunkRate} * s.info.rate / s.info.scale;
        largest = std::max(largest, std::max(s.largestChunk, s.info.suggestedBufferSize));
    }
    TQBitmapInfoHeader picture;
    if (video && IsBitmapFormat(video->format)) picture = BitmapOf(video->format);

    HeaderBuilder h;
    h.FourCC(TQMakeFourCC('R', 'I', 'F', 'F'));
    // Counts everything after the first 8 bytes of the file, so Close moves m_uEnd past the index
    // before calling this.
    h.U32(static_cast<std::uint32_t>(m_uEnd - 8));
    h.FourCC(TQMakeFourCC('A', 'V', 'I', ' '));
    const std::size_t hdrl = h.OpenList(TQMakeFourCC('h', 'd', 'r', 'l'));
    h.FourCC(TQMakeFourCC('a', 'v', 'i', 'h'));
    h.U32(56);
    // Microseconds per frame: rate 30000 and scale 1001 give 33366.67, rounded to 33367. Working
    // in floating point keeps the product from overflowing.
    h.U32(video ? static_cast<std::uint32_t>(std::llround(1e6 * video->info.scale / video->info.rate)) : 0);
    h.U32(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytesPerSec, 0xFFFFFFFF)));
    h.U32(0);         // padding granularity
    h.U32(kHasIndex); // flags
    h.U32(video ? video->length : 0);
    h.U32(0); // initial frames
    h.U32(static_cast<std::uint32_t>(m_streams.size()));
    h.U32(largest);
    h.U32(static_cast<std::uint32_t>(picture.width));
    h.U32(static_cast<std::uint32_t>(std::abs(picture.height)));
    for (int i = 0; i < 4; ++i)
        h.U32(0);

    for (const Stream& s : m_streams) {
        const std::size_t strl = h.OpenList(TQMakeFourCC('s', 't', 'r', 'l'));
        TQAviRect frame = s.info.frame;
        const bool bitmap = s.info.type == TQ_STREAM_VIDEO && IsBitmapFormat(s.format);
        // A rectangle empty in both directions counts as not set and becomes the full picture.
        if (bitmap && frame.right <= frame.left && frame.bottom <= frame.top)
            frame = {0, 0, BitmapOf(s.format).width, std::abs(BitmapOf(s.format).height)};
        std::uint32_t handler = s.info.handler;
        // For compressed video the code in the format wins over the caller's handler, so the two
        // cannot disagree in the file.
        if (bitmap && BitmapOf(s.format).compression != TQ_BI_RGB)
            handler = BitmapOf(s.format).compression;
        else if (bitmap && handler == 0)
            handler = TQ_CODEC_DIB;
        h.FourCC(TQMakeFourCC('s', 't', 'r', 'h'));
        h.U32(56);
        h.FourCC(s.info.type);
        h.FourCC(handler);
        h.U32(0); // flags
        h.U16(0); // priority
        h.U16(0); // language
        h.U32(0); // initial frames
        h.U32(s.info.scale);
        h.U32(s.info.rate);
        h.U32(0); // start
        h.U32(s.length);
        h.U32(std::max(s.info.suggestedBufferSize, s.largestChunk));
        h.U32(static_cast<std::uint32_t>(s.info.quality));
        h.U32(s.info.sampleSize);
        h.U16(static_cast<std::uint16_t>(Clamp16(frame.left)));
        h.U16(static_cast<std::uint16_t>(Clamp16(frame.top)));
        h.U16(static_cast<std::uint16_t>(Clamp16(frame.right)));
        h.U16(static_cast<std::uint16_t>(Clamp16(frame.bottom)));
        if (!s.format.empty()) h.Chunk(TQMakeFourCC('s', 't', 'r', 'f'), s.format.data(), s.format.size());
        // The extra byte stores the terminating zero as part of the name.
        if (!s.info.name.empty())
            h.Chunk(TQMakeFourCC('s', 't', 'r', 'n'), s.info.name.c_str(), s.info.name.size() + 1);
        h.CloseList(strl);
    }
    h.CloseList(hdrl);

    return std::move(h.Result());
}

// The order matters: the index goes to the current end, m_uEnd then moves past it, and only then
// are the headers built, since the RIFF size comes from m_uEnd. A repeated call does nothing and
// returns TQ_AVI_OK.
std::int32_t CTQAviFile::Close()
{
    if (m_iFile < 0) return TQ_AVI_OK;
    const std::uint64_t indexStart = m_uEnd;
    HeaderBuilder index;
    index.FourCC(TQMakeFourCC('i', 'd', 'x', '1'));
    index.U32(static_cast<std::uint32_t>(m_index.size() * sizeof(IndexEntry)));
    index.Bytes(m_index.data(), m_index.size() * sizeof(IndexEntry));
    bool ok = WriteAt(indexStart, index.Result().data(), index.Result().size());
    m_uEnd = indexStart + index.Result().size();

    std::vector<std::uint8_t> headers = BuildHeaders();
    if (headers.size() < kMoviListOffset) {
        // The filler's size leaves out its own 8 bytes: headers of 500 bytes leave 8192 - 500 - 8
        // = 7684. Headers that fill the room exactly need no filler.
        const auto junk = static_cast<std::uint32_t>(kMoviListOffset - headers.size() - 8);
        const std::uint32_t filler[2] = {TQMakeFourCC('J', 'U', 'N', 'K'), junk};
        const auto* p = reinterpret_cast<const std::uint8_t*>(filler);
        headers.insert(headers.end(), p, p + sizeof filler);
        headers.resize(kMoviListOffset, 0);
    }
    // The list size runs from the 'movi' code to the index; with no chunks it is 8204 - 8200 = 4.
    const std::uint32_t movi[3] = {TQMakeFourCC('L', 'I', 'S', 'T'),
                                   static_cast<std::uint32_t>(indexStart - (kMoviListOffset + 8)),
                                   TQMakeFourCC('m', 'o', 'v', 'i')};
    ok = ok && WriteAt(0, headers.data(), headers.size()) && WriteAt(kMoviListOffset, movi, sizeof movi);
    // A failed chunk write may have left bytes beyond the end of the index, and these are cut off
    // here.
    ok = ok && ftruncate(m_iFile, static_cast<off_t>(m_uEnd)) == 0;
    // The close call stands first so that the descriptor is released even when an earlier step
    // failed.
    ok = close(m_iFile) == 0 && ok;
    m_iFile = -1;
    return ok ? TQ_AVI_OK : TQ_AVI_FILE_ERROR;
}

// Releases the descriptor without writing an index or headers; the file stays on disk as it is.
// With m_iFile at -1 the destructor's Close has nothing to do.
void CTQAviFile::Abandon()
{
    if (m_iFile >= 0) close(m_iFile);
    m_iFile = -1;
}

} // namespace Tolvark::Platform

/*
 * Runs vorbisfile over a block of memory. Open points the memory source at the block and gives the
 * library callbacks that read, seek and tell through that source. Read then pulls PCM out of the
 * library, which calls back for compressed bytes when it needs them. m_bOpen guards the use of the
 * OggVorbis_File, so without an open stream the queries answer 0 or -1 instead of reaching the
 * library.
 */
#include "Sound/CTQVorbisDecoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace Tolvark::Sound {

namespace {

size_t ReadCallback(void* dst, size_t size, size_t count, void* source)
{
    return static_cast<CTQVorbisMemorySource*>(source)->Read(dst, size, count);
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<CTQVorbisMemorySource*>(source)->Seek(offset, origin);
}

long TellCallback(void* source)
{
    return static_cast<CTQVorbisMemorySource*>(source)->Tell();
}

// The memory belongs to the stream that opened the file.
int CloseCallback(void*)
{
    return 0;
}

} // namespace

CTQVorbisDecoder::CTQVorbisDecoder() : m_file(std::make_unique<OggVorbis_File>()) {}

CTQVorbisDecoder::~CTQVorbisDecoder()
{
    // The library's own allocations hang off the struct, so they must be released before the
    // unique_ptr deletes it.
    Close();
}

int CTQVorbisDecoder::Open(const char* data, std::size_t length)
{
    Close();
    m_source.Assign(data, length);
    const ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    // The library keeps the address of m_source for its later callbacks, so the source must stay
    // in place while the file is open.
    const int rc = ov_open_callbacks(&m_source, m_file.get(), nullptr, 0, callbacks);
    // A failed open has already released what it made.
    m_bOpen = rc == 0;
    return rc;
}

void CTQVorbisDecoder::Close()
{
    if (m_bOpen) ov_clear(m_file.get());
    m_bOpen = false;
}

int CTQVorbisDecoder::GetChannels() const
{
    const vorbis_info* info = m_bOpen ? ov_info(m_file.get(), -1) : nullptr;
    return info ? info->channels : 0;
}

long CTQVorbisDecoder::GetRate() const
{
    const vorbis_info* info = m_bOpen ? ov_info(m_file.get(), -1) : nullptr;
    return info ? info->rate : 0;
}

std::int64_t CTQVorbisDecoder::GetTotalFrames() const
{
    // Here -1 asks for the whole file, while in ov_info it means the current logical stream.
    return m_bOpen ? ov_pcm_total(m_file.get(), -1) : -1;
}

long CTQVorbisDecoder::Read(char* dst, int bytes)
{
    if (!m_bOpen) return 0;
    int section = 0;
    // The 0, 2, 1 select little-endian, 16-bit, signed samples. One call may return fewer bytes
    // than asked, so filling a buffer takes a loop.
    return ov_read(m_file.get(), dst, bytes, 0, 2, 1, &section);
}

int CTQVorbisDecoder::SeekFrame(std::int64_t frame)
{
    return m_bOpen ? ov_pcm_seek(m_file.get(), frame) : -1;
}

void CTQVorbisDecoder::WriteInfo(std::FILE* out) const
{
    if (!m_bOpen || !out) return;
    const vorbis_comment* comment = ov_comment(m_file.get(), -1);
    if (comment) {
        for (int i = 0; i < comment->comments; ++i)
            std::fprintf(out, "%s\n", comment->user_comments[i] ? comment->user_comments[i] : "");
    }
    std::fprintf(out, "\nBitstream is %d channel, %ldHz\n", GetChannels(), GetRate());
    std::fprintf(out, "\nDecoded length: %ld samples\n", static_cast<long>(GetTotalFrames()));
    std::fprintf(out, "Encoded by: %s\n\n", comment && comment->vendor ? comment->vendor : "");
}

} // namespace Tolvark::Sound

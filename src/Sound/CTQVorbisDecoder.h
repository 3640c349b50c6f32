#pragma once
// One Ogg Vorbis stream decoded from memory into 16-bit signed little-endian PCM.
#include "Sound/CTQVorbisMemorySource.h"

#include <cstdint>
#include <cstdio>
#include <memory>

struct OggVorbis_File;

namespace Tolvark::Sound {

class CTQVorbisDecoder {
public:
    CTQVorbisDecoder();
    ~CTQVorbisDecoder();
    CTQVorbisDecoder(const CTQVorbisDecoder&) = delete;
    CTQVorbisDecoder& operator=(const CTQVorbisDecoder&) = delete;

    // 0, or the decoder's negative code when the block is not an Ogg Vorbis stream. The block
    // must stay alive until Close.
    int Open(const char* data, std::size_t length);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    int GetChannels() const;
    long GetRate() const;
    // Sample frames in the whole stream; -1 when unknown.
    std::int64_t GetTotalFrames() const;

    // Decodes up to `bytes` bytes; 0 at the end of the stream, negative for a damaged part.
    long Read(char* dst, int bytes);
    // Moves to a sample frame; 0 on success.
    int SeekFrame(std::int64_t frame);

    // The comments, the format, the length and the encoder, for the console.
    void WriteInfo(std::FILE* out) const;

private:
    CTQVorbisMemorySource m_source;
    std::unique_ptr<OggVorbis_File> m_file;
    bool m_bOpen = false;
};

} // namespace Tolvark::Sound

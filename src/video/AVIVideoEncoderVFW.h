#pragma once
// Records frames and sound into AVI files. Frames go through the chosen compressor (or stay
// uncompressed 24-bit bitmaps); the sound track is 16-bit stereo PCM that starts when the
// first sound arrives, padded in front with silence so that it lines up with the frames
// already written. A recording is split into numbered parts (CapturePartPath) before a part
// grows past about 1.76 GiB; each part gets its own sound track when the recording has one.
//
// Any failure of the file layer closes the current part, which stays a valid file with what
// was written; everything given afterwards is dropped. Every operation is thread-safe.
#include "platform/audio/TQWaveFormat.h"
#include "video/CaptureFileName.h"
#include "video/VideoEncoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

struct AVIEncoderLimits {
    // A part that has taken more bytes than this is closed before the next write.
    std::uint64_t splitBytes = 0x707FFFFF;
    // Writes that would make one file larger than this fail (0: the file layer's own limit).
    std::uint64_t fileBytes = 0;
};

class AVIVideoEncoderVFW : public VideoEncoder {
public:
    // Opens the first part at once. `compressor` is a four-character code of the platform's
    // compressors (0: uncompressed); `quality` 0 to 10000, -1 for the codec's default.
    // `limits` exist for tests: real recordings keep the defaults.
    AVIVideoEncoderVFW(float framesPerSecond, std::uint32_t compressor, std::int32_t quality,
                       const std::string& path = kDefaultCapturePath, const AVIEncoderLimits& limits = {});
    ~AVIVideoEncoderVFW() override;
    AVIVideoEncoderVFW(const AVIVideoEncoderVFW&) = delete;
    AVIVideoEncoderVFW& operator=(const AVIVideoEncoderVFW&) = delete;

    void SetFrameSize(int width, int height) override;
    void AddVideoFrame(const void* pixels) override;
    bool SetAudioFormat(const Tolvark::Platform::TQWaveFormat& format) override;
    void GetAudioFormat(Tolvark::Platform::TQWaveFormat* format) override;
    void AddAudioSamples(const void* samples, int sampleFrames) override;

    // One frame with the sound that belongs under it, both into the same part: a full part
    // is closed before either is written, and the sound goes first, so that a sound track
    // opened now starts exactly under this frame.
    void AddFrame(const void* pixels, const void* samples, int sampleFrames);

    // Whether a part is open and takes data.
    bool IsOpen() const;
    // The number of the current (or last) part, from 1.
    int GetPart() const;
    // The file of the current (or last) part.
    std::string GetPartPath() const;
    // The frame rate given to the constructor; the streams carry it rounded to their time scale.
    float GetFramesPerSecond() const { return m_fFramesPerSecond; }

private:
    struct State;

    bool OpenFile();
    void CloseFile();
    void Fail(const char* what, std::int32_t code);
    bool SetVideoFormat();
    bool PrepareVideoFormat();
    void WriteVideoFrame(const void* pixels);
    void WriteSamples(const void* samples, int sampleFrames);
    bool OpenAudioStream();
    bool SplitIfFull();
    bool StartNextPart();
    bool WriteSilence(std::uint64_t sampleFrames);
    bool WriteAudio(const void* data, int sampleFrames);

    std::int32_t m_iWidth = 0;
    std::int32_t m_iHeight = 0;
    std::int32_t m_iVideoFramesWritten = 0;
    std::int32_t m_iAudioSamplesWritten = 0;
    std::int32_t m_iAudioBlockSize = 0;
    float m_fFramesPerSecond = 0.0f;
    std::unique_ptr<State> m_pState;
};

} // namespace quarn

/*
 * Records pictures and sound into a numbered series of AVI files. Frames go through a compressing
 * stream, while samples pass through a converter into an audio track that is opened only when the
 * first samples arrive. Before each frame the bytes written so far are checked, and a full part is
 * closed and followed by the next one with the same formats. A failure to create, set up or write
 * a stream closes the file, after which further frames and samples are ignored.
 */
#include "video/AVIVideoEncoderVFW.h"

#include "IO/CTQLog.h"
#include "platform/video/CTQAviCompressedStream.h"
#include "platform/video/CTQAviFile.h"
#include "video/AudioConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace quarn {

using namespace Tolvark::Platform;

namespace {

// Four decimals of the frame rate survive: 29.97 becomes 299700 / 10000.
constexpr std::uint32_t kTimeScale = 10000;
constexpr std::uint32_t kSilencePiece = 1024; // sample frames per silent chunk

bool SameFormat(const TQWaveFormat& a, const TQWaveFormat& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

struct AVIVideoEncoderVFW::State {
    // Taken by the public methods and held while the private helpers run. It is not recursive, so
    // a helper must not call a public method that locks it.
    std::mutex lock;
    std::shared_ptr<CTQAviFile> file;
    std::shared_ptr<ITQAviStream> video;      // uncompressed frames
    std::shared_ptr<ITQAviStream> compressed; // what frames are written to
    std::shared_ptr<ITQAviStream> audio;
    std::string base;
    int part = 1;
    std::uint32_t compressor = 0;
    std::int32_t quality = -1;
    std::uint32_t rate = 0; // frames per second × kTimeScale
    TQWaveFormat sourceFormat{};
    // What the converter produces and the track stores; sourceFormat is what the caller delivers.
    TQWaveFormat streamFormat{};
    AudioConverter converter;
    std::vector<std::int16_t> conversion;
    // Video and audio bytes of the current part together, as reported by the streams.
    std::uint64_t bytesWritten = 0;
    bool fileOpen = false;
    bool videoFormatSet = false;
    AVIEncoderLimits limits;
};

AVIVideoEncoderVFW::AVIVideoEncoderVFW(float framesPerSecond, std::uint32_t compressor, std::int32_t quality,
                                       const std::string& path, const AVIEncoderLimits& limits)
    : m_fFramesPerSecond(framesPerSecond), m_pState(std::make_unique<State>())
{
    State& s = *m_pState;
    s.compressor = compressor;
    s.quality = quality;
    s.limits = limits;
    s.base = CaptureBaseName(path.empty() ? std::string(kDefaultCapturePath) : path);
    const double rate = std::round(double(framesPerSecond) * kTimeScale);
    // A rate that is zero, negative, not a number or too large for 32 bits becomes 0, which
    // OpenAudioStream checks before dividing.
    s.rate = rate > 0 && rate < 4e9 ? static_cast<std::uint32_t>(rate) : 0;
    std::lock_guard guard(s.lock);
    // A failure here does not throw; it is logged and shows as IsOpen() being false.
    OpenFile();
}

AVIVideoEncoderVFW::~AVIVideoEncoderVFW()
{
    std::lock_guard guard(m_pState->lock);
    CloseFile();
}

bool AVIVideoEncoderVFW::IsOpen() const
{
    std::lock_guard guard(m_pState->lock);
    return m_pState->fileOpen;
}

int AVIVideoEncoderVFW::GetPart() const
{
    std::lock_guard guard(m_pState->lock);
    return m_pState->part;
}

std::string AVIVideoEncoderVFW::GetPartPath() const
{
    std::lock_guard guard(m_pState->lock);
    return CapturePartPath(m_pState->base, m_pState->part);
}

// Before the first frame this only stores the size. If the size changes to zero during a
// recording, the next part is opened without a video format, and frames are dropped until a usable
// size is set.
void AVIVideoEncoderVFW::SetFrameSize(int width, int height)
{
    State& s = *m_pState;
    std::lock_guard guard(s.lock);
    const bool changed = width != m_iWidth || height != m_iHeight;
    m_iWidth = std::max(width, 0);
    m_iHeight = std::max(height, 0);
    // A part holds frames of one size only: a new size starts the next part.
    if (changed && s.fileOpen && s.videoFormatSet) StartNextPart();
}

void AVIVideoEncoderVFW::AddVideoFrame(const void* pixels)
{
    State& s = *m_pState;
    std::lock_guard guard(s.lock);
    if (!s.fileOpen || !pixels || !PrepareVideoFormat() || !SplitIfFull()) return;
    WriteVideoFrame(pixels);
}

// The split check comes once, before both writes, so a picture and its sound end up in the same
// part.
void AVIVideoEncoderVFW::AddFrame(const void* pixels, const void* samples, int sampleFrames)
{
    State& s = *m_pState;
    std::lock_guard guard(s.lock);
    if (!s.fileOpen || !pixels || !PrepareVideoFormat() || !SplitIfFull()) return;
    // Sound goes first: if this opens the track, its leading silence is measured up to the start
    // of this picture, before the picture is counted. A failed write closes the file, hence the
    // second check of fileOpen.
    WriteSamples(samples, sampleFrames);
    if (s.fileOpen) WriteVideoFrame(pixels);
}

// The format is set at the first frame, because the size may arrive only after the file was
// opened.
bool AVIVideoEncoderVFW::PrepareVideoFormat()
{
    State& s = *m_pState;
    if (m_iVideoFramesWritten == 0 && !s.videoFormatSet && m_iWidth > 0 && m_iHeight > 0) SetVideoFormat();
    return s.videoFormatSet;
}

void AVIVideoEncoderVFW::WriteVideoFrame(const void* pixels)
{
    State& s = *m_pState;
    // Three bytes per pixel, so a 640 x 480 picture must supply 921600 bytes.
    const auto bytes = static_cast<std::uint32_t>(m_iWidth) * static_cast<std::uint32_t>(m_iHeight) * 3;
    std::int32_t samples = 0, written = 0;
    const std::int32_t rc =
        s.compressed->Write(m_iVideoFramesWritten, 1, pixels, bytes, 0, &samples, &written);
    if (rc != TQ_AVI_OK) return Fail("Writing a video frame", rc);
    ++m_iVideoFramesWritten;
    s.bytesWritten += static_cast<std::uint64_t>(std::max(written, 0));
}

bool AVIVideoEncoderVFW::SetAudioFormat(const TQWaveFormat& format)
{
    State& s = *m_pState;
    std::lock_guard guard(s.lock);
    // The track keeps the format it was opened with; until then it takes the source's rate.
    const TQWaveFormat target = s.audio ? s.streamFormat : TQMakePCMFormat(format.samplesPerSec, 2, 16);
    // The same format again must not cut into the resampler's history.
    if (s.converter.IsReady() && SameFormat(format, s.sourceFormat) && SameFormat(target, s.streamFormat))
        return true;
    if (!s.converter.Setup(format, target)) return false;
    s.sourceFormat = format;
    s.streamFormat = target;
    return true;
}

// The source format is reported only once a track exists. Before that the caller gets an empty
// format with tag 0, even if SetAudioFormat has succeeded.
void AVIVideoEncoderVFW::GetAudioFormat(TQWaveFormat* format)
{
    if (!format) return;
    State& s = *m_pState;
    std::lock_guard guard(s.lock);
    if (s.audio) {
        *format = s.sourceFormat;
        return;
    }
    *format = TQWaveFormat{};
    format->formatTag = 0;
}

// Sound alone never starts a new part; its bytes count, but the limit is checked only when a frame
// is added.
void AVIVideoEncoderVFW::AddAudioSamples(const void* samples, int sampleFrames)
{
    std::lock_guard guard(m_pState->lock);
    WriteSamples(samples, sampleFrames);
}

void AVIVideoEncoderVFW::WriteSamples(const void* samples, int sampleFrames)
{
    State& s = *m_pState;
    if (!samples || sampleFrames <= 0 || !s.converter.IsReady() || !s.fileOpen) return;
    if (!s.audio && !OpenAudioStream()) return;
    if (s.converter.IsPassThrough()) {
        WriteAudio(samples, sampleFrames);
        return;
    }
    // The converter may produce nothing for a short input, in which case nothing is written.
    const int produced = s.converter.Convert(samples, sampleFrames, &s.conversion);
    if (produced > 0) WriteAudio(s.conversion.data(), produced);
}

bool AVIVideoEncoderVFW::OpenFile()
{
    State& s = *m_pState;
    std::int32_t rc = TQ_AVI_OK;
    // A file limit of 0 selects the default one.
    s.file = CTQAviFile::Create(CapturePartPath(s.base, s.part), &rc,
                                s.limits.fileBytes ? s.limits.fileBytes : CTQAviFile::kDefaultSizeLimit);
    if (!s.file) {
        Fail("Creating the file", rc);
        return false;
    }
    TQAviStreamInfo info;
    info.type = TQ_STREAM_VIDEO;
    info.scale = kTimeScale;
    info.rate = s.rate;
    info.suggestedBufferSize =
        static_cast<std::uint32_t>(m_iWidth) * static_cast<std::uint32_t>(m_iHeight) * 3;
    info.frame = {0, 0, m_iWidth, m_iHeight};
    info.name = "Video";
    rc = s.file->CreateStream(info, &s.video);
    if (rc == TQ_AVI_OK)
        rc = TQMakeCompressedStream(s.video, s.compressor, s.quality, s.rate, kTimeScale, &s.compressed);
    if (rc != TQ_AVI_OK) {
        Fail("Creating the video stream", rc);
        return false;
    }
    // Set only once both video streams exist, so the public methods never write to a half-opened
    // file.
    s.fileOpen = true;
    s.bytesWritten = 0;
    // Frame positions count from the start of each part.
    m_iVideoFramesWritten = 0;
    return true;
}

bool AVIVideoEncoderVFW::SetVideoFormat()
{
    State& s = *m_pState;
    const TQBitmapInfoHeader header = TQMakeBitmapHeader(m_iWidth, m_iHeight);
    const std::int32_t rc = s.compressed->SetFormat(&header, sizeof header);
    if (rc != TQ_AVI_OK) {
        Fail("Setting the video format", rc);
        return false;
    }
    m_iVideoFramesWritten = 0;
    s.videoFormatSet = true;
    return true;
}

bool AVIVideoEncoderVFW::OpenAudioStream()
{
    State& s = *m_pState;
    if (!s.fileOpen || !s.converter.IsReady()) return false;
    TQAviStreamInfo info;
    info.type = TQ_STREAM_AUDIO;
    info.scale = 1;
    info.rate = s.streamFormat.samplesPerSec;
    info.sampleSize = s.streamFormat.blockAlign;
    info.suggestedBufferSize = s.streamFormat.avgBytesPerSec;
    info.name = "Audio";
    std::int32_t rc = s.file->CreateStream(info, &s.audio);
    if (rc == TQ_AVI_OK) rc = s.audio->SetFormat(&s.streamFormat, sizeof s.streamFormat);
    if (rc != TQ_AVI_OK) {
        Fail("Creating the audio stream", rc);
        return false;
    }
    m_iAudioSamplesWritten = 0;
    // Must be known before WriteSilence, which sizes its buffer by it, and WriteAudio, which
    // computes byte counts from it.
    m_iAudioBlockSize = s.streamFormat.blockAlign;
    // The sound starts where the pictures are.
    const std::uint64_t lead =
        s.rate ? std::uint64_t(m_iVideoFramesWritten) * s.streamFormat.samplesPerSec * kTimeScale / s.rate
               : 0;
    // With 15 frames at 30 per second and 48000 Hz, the lead is 15 * 48000 * 10000 / 300000 =
    // 24000 sample frames, half a second. After a split no frame has been written yet, so the lead
    // is 0.
    return WriteSilence(lead);
}

// Writes in pieces to keep the buffer small: 24000 sample frames become 23 pieces of 1024 and one
// of 448. Zero bytes are silence because the track is 16-bit PCM.
bool AVIVideoEncoderVFW::WriteSilence(std::uint64_t sampleFrames)
{
    const std::vector<std::uint8_t> zeros(std::size_t{kSilencePiece} * m_iAudioBlockSize, 0);
    while (sampleFrames > 0) {
        const auto n = static_cast<int>(std::min<std::uint64_t>(sampleFrames, kSilencePiece));
        if (!WriteAudio(zeros.data(), n)) return false;
        sampleFrames -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AVIVideoEncoderVFW::WriteAudio(const void* data, int sampleFrames)
{
    State& s = *m_pState;
    std::int32_t samples = 0, written = 0;
    const auto bytes =
        static_cast<std::uint32_t>(sampleFrames) * static_cast<std::uint32_t>(m_iAudioBlockSize);
    const std::int32_t rc =
        s.audio->Write(m_iAudioSamplesWritten, sampleFrames, data, bytes, 0, &samples, &written);
    if (rc != TQ_AVI_OK) {
        Fail("Writing sound", rc);
        return false;
    }
    // Advances by the count the stream reports, which gives the position of the next write.
    m_iAudioSamplesWritten += samples;
    s.bytesWritten += static_cast<std::uint64_t>(std::max(written, 0));
    return true;
}

// True means that writing may go on. The check precedes the write and allows the exact limit, so a
// part can exceed splitBytes by what is written after the last check.
bool AVIVideoEncoderVFW::SplitIfFull()
{
    State& s = *m_pState;
    return s.bytesWritten <= s.limits.splitBytes || StartNextPart();
}

bool AVIVideoEncoderVFW::StartNextPart()
{
    State& s = *m_pState;
    // Read before CloseFile, which drops the audio stream.
    const bool hadAudio = s.audio != nullptr;
    CloseFile();
    // Raised only after closing, because CloseFile names the old part if it has to log an error.
    // The converter is left alone, so resampling continues across the split.
    ++s.part;
    if (!OpenFile()) return false;
    if (m_iWidth > 0 && m_iHeight > 0 && !SetVideoFormat()) return false;
    return !hadAudio || OpenAudioStream();
}

// Logs the error and closes the file. No method reopens it afterwards, so the recording ends for
// this object.
void AVIVideoEncoderVFW::Fail(const char* what, std::int32_t code)
{
    const std::string path = CapturePartPath(m_pState->base, m_pState->part);
    Tolvark::IO::TQLogErrorNoThrow("[quarn][capture]: " + std::string(what) + " failed for '" + path +
                                   "' (error " + std::to_string(code) + "); recording stopped\r\n");
    CloseFile();
}

void AVIVideoEncoderVFW::CloseFile()
{
    State& s = *m_pState;
    // Stream handles keep the file object alive; the file is written out by Close.
    s.audio.reset();
    s.compressed.reset();
    s.video.reset();
    // The null check lets this run again from the destructor after Fail has already closed the
    // file. A failed close is only logged.
    if (s.file && s.file->Close() != TQ_AVI_OK)
        Tolvark::IO::TQLogErrorNoThrow("[quarn][capture]: Closing '" + CapturePartPath(s.base, s.part) +
                                       "' failed\r\n");
    s.file.reset();
    s.conversion = {};
    s.fileOpen = false;
    s.videoFormatSet = false;
}

} // namespace quarn

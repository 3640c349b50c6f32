/*
 * Pairs each picture with its stretch of music and hands both to the encoder in one call. Create
 * checks the settings, opens the file and builds the object; after that CaptureFrame does the work
 * for each frame: pull sound, convert pixels, write, advance the clock. The pixel and sound
 * buffers are members reused from frame to frame, and the clock's current frame decides how much
 * sound is pulled.
 */
#include "video/VideoCapture.h"

#include "IO/CTQLog.h"
#include "platform/video/TQVideoCompressors.h"

#include <cstring>

namespace quarn {

using Tolvark::Platform::TQWaveFormat;

std::unique_ptr<VideoCapture> VideoCapture::Create(const VideoCaptureSettings& settings,
                                                   ICaptureAudioSource* audio, std::string* error)
{
    std::string ignored;
    // Lets the failure paths below write the reason without checking for null.
    if (!error) error = &ignored;
    std::uint32_t fourCC = 0;
    if (!Tolvark::Platform::TQFindVideoCompressor(settings.compressor, &fourCC)) {
        *error = "Unknown video compressor '" + settings.compressor + "'";
        return nullptr;
    }
    if (std::string why; !Tolvark::Platform::TQVideoCompressorAvailable(fourCC, &why)) {
        *error = "The video compressor '" + settings.compressor + "' is not available: " + why;
        return nullptr;
    }
    if (settings.width <= 0 || settings.height <= 0) {
        *error =
            "Invalid capture size " + std::to_string(settings.width) + "x" + std::to_string(settings.height);
        return nullptr;
    }
    // Constructing the encoder creates a file, so it comes after the other checks: rejected
    // settings leave nothing on disk.
    auto encoder = std::make_unique<AVIVideoEncoderVFW>(static_cast<float>(settings.framesPerSecond), fourCC,
                                                        settings.quality, settings.path, settings.limits);
    if (!encoder->IsOpen()) {
        *error = "Cannot create the video file '" + encoder->GetPartPath() + "'";
        return nullptr;
    }
    encoder->SetFrameSize(settings.width, settings.height);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<VideoCapture>(new VideoCapture(settings, std::move(encoder), audio));
}

// Relies on Create having refused sizes of zero or less; the buffer takes three bytes a pixel, so
// 640x480 needs 921600.
VideoCapture::VideoCapture(const VideoCaptureSettings& settings, std::unique_ptr<AVIVideoEncoderVFW> encoder,
                           ICaptureAudioSource* audio)
    : m_pEncoder(std::move(encoder)), m_pAudio(audio), m_clock(settings.framesPerSecond),
      m_iWidth(settings.width), m_iHeight(settings.height),
      m_pixels(std::size_t(settings.width) * std::size_t(settings.height) * 3)
{
}

void VideoCapture::CaptureFrame(const void* pixels, int width, int height, int pitch,
                                CapturePixelFormat format)
{
    // The sound must be pulled before the clock advances, because its length is computed from the
    // current frame.
    const int soundFrames = PullSound();
    ConvertCaptureFrame(pixels, width, height, pitch, format, m_pixels.data(), m_iWidth, m_iHeight);
    m_pEncoder->AddFrame(m_pixels.data(), soundFrames > 0 ? m_sound.data() : nullptr, soundFrames);
    m_clock.Advance();
}

int VideoCapture::PullSound()
{
    if (!m_pAudio) return 0;
    const TQWaveFormat format = m_pAudio->GetWaveFormat();
    if (format.channels == 0 || format.samplesPerSec == 0) return 0;
    // The stored format starts as zeros and the check above rejects zero channels, so the first
    // usable pull always reaches the encoder. Later pulls do so only on a change, which also keeps
    // the error from being logged every frame.
    if (std::memcmp(&format, &m_soundFormat, sizeof format) != 0) {
        m_soundFormat = format;
        m_bSoundUsable = m_pEncoder->SetAudioFormat(format);
        if (!m_bSoundUsable)
            Tolvark::IO::TQLogErrorNoThrow(
                "[quarn][capture]: The music's format (" + std::to_string(format.channels) + " channels, " +
                std::to_string(format.samplesPerSec) + " Hz, " + std::to_string(format.bitsPerSample) +
                " bits) cannot be recorded; the sound track is left out\r\n");
    }
    // The music is pulled even when it cannot be recorded, so that it stays with the frames.
    const int frames = m_clock.GetSamplesInFrame(format.samplesPerSec);
    if (frames <= 0) return 0;
    // One value per channel: 735 stereo sample frames need 1470 values.
    m_sound.resize(std::size_t(frames) * format.channels);
    m_pAudio->Pull(m_sound.data(), frames);
    return m_bSoundUsable ? frames : 0;
}

} // namespace quarn

#pragma once
// Recording a demo: the render loop hands over every presented frame, the capture writes it
// with its stretch of music and moves its fixed-rate clock on by one frame. The render loop
// then sets the demo clock (the music player's time) to GetTimeMs() before it renders the
// next frame, so the demo advances by exactly one frame interval per frame however long a
// frame takes to render.
#include "platform/audio/TQWaveFormat.h"
#include "video/AVIVideoEncoderVFW.h"
#include "video/CaptureClock.h"
#include "video/CapturePixels.h"
#include "video/ICaptureAudioSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

struct VideoCaptureSettings {
    // The recording's name; parts are written as "<name without extension>.01.avi" and on.
    std::string path = kDefaultCapturePath;
    // A compressor name of the platform ("none", "ffv1", "mjpeg", or its four-character
    // code); empty for uncompressed frames.
    std::string compressor;
    std::int32_t quality = -1;
    // The size of the recorded frames: the back buffer's.
    int width = 0;
    int height = 0;
    int framesPerSecond = CaptureClock::kDefaultFramesPerSecond;
    AVIEncoderLimits limits; // tests only
};

class VideoCapture {
public:
    // Null with the reason in `error` when the compressor is unknown, the size is not
    // positive or the first file cannot be created. `audio` (may be null: no sound track)
    // must outlive the capture.
    static std::unique_ptr<VideoCapture> Create(const VideoCaptureSettings& settings,
                                                ICaptureAudioSource* audio, std::string* error);

    // Records one presented frame (top row first, see ConvertCaptureFrame) and the music
    // belonging to it, then moves the clock to the next frame.
    void CaptureFrame(const void* pixels, int width, int height, int pitch, CapturePixelFormat format);

    // The demo time of the frame to render next, in milliseconds.
    std::int32_t GetTimeMs() const { return m_clock.GetTimeMs(); }
    const CaptureClock& GetClock() const { return m_clock; }
    AVIVideoEncoderVFW& GetEncoder() { return *m_pEncoder; }

private:
    VideoCapture(const VideoCaptureSettings& settings, std::unique_ptr<AVIVideoEncoderVFW> encoder,
                 ICaptureAudioSource* audio);
    // Takes this frame's stretch of music; returns the sample frames to record (0: none).
    int PullSound();

    std::unique_ptr<AVIVideoEncoderVFW> m_pEncoder;
    ICaptureAudioSource* m_pAudio;
    CaptureClock m_clock;
    int m_iWidth;
    int m_iHeight;
    std::vector<std::uint8_t> m_pixels;
    std::vector<std::int16_t> m_sound;
    Tolvark::Platform::TQWaveFormat m_soundFormat{}; // what the encoder was last told
    bool m_bSoundUsable = false;
};

} // namespace quarn

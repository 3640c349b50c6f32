#pragma once
// The music player: the process-wide owner of the demo's music and the demo clock. Turns the
// music module's status codes into exceptions and keeps the music file's memory alive while
// the decoder reads it.
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "IO/ITQIStream.h"
#include "Time/ITQTimeSource.h"
#include "platform/audio/TQWaveFormat.h"

#include <cstdint>

namespace Tolvark::Sound {

// It is the demo clock: while it exists, the timer provider reads the time from it.
class CTQMusicPlayer : public Time::ITQTimeSource, public Common::CTQSingleton<CTQMusicPlayer, 0> {
    friend class Common::CTQSingleton<CTQMusicPlayer, 0>;

public:
    enum State : std::int32_t { STATE_PLAYING = 0, STATE_STOPPED = 1, STATE_RESET = 2 };

    // Nothing when already initialised; throws "Init failed: Error 0x%x".
    void Init(const void* window);
    // Opens the file through the data-file opener and makes it the music.
    void Load(const char* path);
    // Drops the music: the decoder closes before the file's memory goes.
    void ReleaseMusic();
    void ShutDown();

    void GetTime(std::int32_t& out) override;
    std::int32_t SetTime(const std::int32_t& ms) override;
    bool Start() override;
    bool Reset() override;
    bool Stop() override;
    std::int32_t GetState() override { return m_iState; }

    bool IsInitialised() const { return m_bInitialised; }
    std::int32_t GetLastCode() const { return m_iLastCode; }
    bool HasMusic() const { return static_cast<bool>(m_CStream); }
    // Hundredths of a decibel; nothing without a sound buffer.
    void SetVolume(std::int32_t hundredthsOfDecibel);

    // For the recorder: the music's format (channels, rate, block align) and the fill.
    Platform::TQWaveFormat GetWaveFormat() const;
    void Fill(std::int16_t* dst, std::int32_t n);

    // Recording. Between BeginCapture and EndCapture SetTime only moves the clock, and
    // PullSamples hands out the music sample frame after sample frame from its first one,
    // never skipping or repeating any.
    void BeginCapture();
    void EndCapture();
    bool IsCapturing() const;
    // Writes frames × channels values; returns the frames written.
    std::int32_t PullSamples(std::int16_t* dst, std::int32_t frames);
    // Sample frames of video frame k at `fps`: floor((k+1)·rate/fps) − floor(k·rate/fps).
    static std::int32_t CaptureFrameLength(std::int64_t frame, std::int32_t rate, std::int32_t fps);

private:
    CTQMusicPlayer();
    ~CTQMusicPlayer() override;

    std::int32_t m_iLastCode = 0;
    bool m_bInitialised = false;
    Common::CTQSmartPtr<IO::ITQIStream<char>> m_CStream;
    std::int32_t m_iState = STATE_RESET;
};

} // namespace Tolvark::Sound

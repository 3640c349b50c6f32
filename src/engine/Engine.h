#pragma once
// The engine above the core: start-up and shut-down of the engine's parts, the frame-rate
// count, and recording of presented frames when a capture was asked for.
#include "engine/core/Core.h"
#include "video/VideoCapture.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class Font2D;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Creates the device (on the window, or offscreen with a null one). With capture
    // settings, every presented frame is recorded with the sound `audio` gives (may be
    // null). E_FAIL when the device or the recording cannot be made.
    HRESULT Init(SDL_Window* focusWindow, const D3DPresentParameters& parameters,
                 const VideoCaptureSettings* capture = nullptr, ICaptureAudioSource* audio = nullptr,
                 std::string* error = nullptr);
    // Ends the scene, presents it, counts the frame and records it when capturing.
    HRESULT EndFrame(SDL_Window* overrideWindow);
    // Whether the last Init failed because the recording could not start (the device itself
    // was made), so that the user is told about the recording, not the graphics driver.
    bool RecordingFailed() const { return m_bRecordingFailed; }
    void Shutdown();

    void SetShowFrameRate(bool on) { m_bShowFrameRate = on; }
    bool GetShowFrameRate() const { return m_bShowFrameRate; }
    float GetFrameRate() const { return m_fFrameRate; }
    // The "Fps: " line drawn at the top left while the frame rate is shown.
    std::string FrameRateText() const;
    // The engine's own font (frame rate, time); null before Init or when no face was found.
    Font2D* GetFont() const { return m_pFont.get(); }

    VideoCapture* GetCapture() const { return m_pCapture.get(); }
    // The demo time of the next frame while recording, else -1.
    std::int32_t GetCaptureTimeMs() const { return m_pCapture ? m_pCapture->GetTimeMs() : -1; }
    // Called after each presented frame with its picture (rows top first, 4 bytes a pixel
    // blue-green-red-alpha); tests and the frame writer use it.
    void SetFrameObserver(std::function<void(const std::vector<std::uint8_t>&, int, int)> observer)
    {
        m_frameObserver = std::move(observer);
    }

private:
    void CountFrame();
    void CreateFont();

    bool m_bInitialised = false;
    bool m_bRecordingFailed = false;
    bool m_bShowFrameRate = false;
    float m_fFrameRate = 0.0f;
    int m_iFramesCounted = 0;
    std::chrono::steady_clock::time_point m_lastRateUpdate = std::chrono::steady_clock::now();
    std::unique_ptr<VideoCapture> m_pCapture;
    std::unique_ptr<Font2D> m_pFont;
    std::vector<std::uint8_t> m_readback;
    std::function<void(const std::vector<std::uint8_t>&, int, int)> m_frameObserver;
};

} // namespace quarn

#pragma once
// The frame-rate counter of the engine's on-screen display: frames per second, updated
// when more than 200 ms have passed since the last update.
#include <cstdint>

namespace Tolvark::Time {

class CTQTimer {
public:
    CTQTimer();
    explicit CTQTimer(std::uint32_t nowMs);

    // Once per presented frame (when enabled).
    void Tick();
    void Tick(std::uint32_t nowMs);

    float GetFPS() const { return m_fFPS; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

private:
    std::int32_t m_iFrames = 0;
    float m_fFPS = 0;
    std::uint32_t m_uLastUpdate = 0;
    std::uint32_t m_uCurrent = 0;
    float m_fInterval = 200.0f;
    bool m_bEnabled = true;
};

} // namespace Tolvark::Time

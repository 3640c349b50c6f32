#pragma once
// Which frame an animation shows: steps of a fixed delay taken as the demo time moves on,
// and taken back when it runs backwards, so that scrubbing the time line back and forth
// shows the same frames at the same times (except for "Random").
#include <cstdint>
#include <random>

namespace quarn {

class AnimationFrameStepper {
public:
    enum Type { kWrap = 0, kOnce = 1, kPingPong = 2, kRandom = 3 };

    // Moves the clock to timeMs, one step per whole delay passed in either direction. A
    // frame outside a valid range [start, end] first moves to start: an animation whose
    // range is a single frame shows that frame, and a new range starts at its beginning.
    void Advance(std::int64_t timeMs, int start, int end, unsigned delayMs, int type);
    void StepForward(int start, int end, int type);
    void StepBack(int start, int end, int type);

    int GetFrame() const { return m_iFrame; }
    std::int64_t GetLastStep() const { return m_iLast; }

private:
    void DrawRandom(int start, int end);

    int m_iFrame = 0;
    std::int64_t m_iLast = 0;
    int m_iDirection = 1;
    std::minstd_rand m_random;
};

} // namespace quarn

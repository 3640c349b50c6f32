/*
 * Turns demo time into a frame number by taking whole steps of a fixed delay, forwards or
 * backwards. Advance moves the clock and calls StepForward or StepBack once per step; the frame,
 * the time of the last step and the ping-pong direction carry over between calls.
 */
#include "Modifier/AnimationFrameStepper.h"

namespace quarn {

void AnimationFrameStepper::Advance(std::int64_t timeMs, int start, int end, unsigned delayMs, int type)
{
    if (start <= end && (m_iFrame < start || m_iFrame > end)) m_iFrame = start;
    // The parameter's range says at least 1; a delay of 0 would never finish stepping.
    const std::int64_t delay = delayMs ? delayMs : 1;
    // The clock moves by whole delays and keeps the remainder: with a delay of 100, time 250 takes
    // two steps and leaves m_iLast at 200.
    while (timeMs - m_iLast >= delay) {
        m_iLast += delay;
        StepForward(start, end, type);
    }
    while (m_iLast - timeMs >= delay) {
        m_iLast -= delay;
        StepBack(start, end, type);
    }
}

void AnimationFrameStepper::StepForward(int start, int end, int type)
{
    if (start >= end) return;
    switch (type) {
    case kWrap:
        if (++m_iFrame > end) m_iFrame = start;
        break;
    case kOnce:
        if (m_iFrame < end) ++m_iFrame;
        break;
    case kPingPong:
        m_iFrame += m_iDirection;
        if (m_iFrame < start || m_iFrame > end) {
            // The step overshot an end, so the direction flips and two steps go back: in [0,2],
            // frame 2 moves to 3 and ends at 1.
            m_iDirection = -m_iDirection;
            m_iFrame += 2 * m_iDirection;
        }
        break;
    case kRandom:
        DrawRandom(start, end);
        break;
    default:
        break;
    }
}

void AnimationFrameStepper::StepBack(int start, int end, int type)
{
    if (start == end) return;
    switch (type) {
    case kWrap:
        if (--m_iFrame < start) m_iFrame = end;
        break;
    case kOnce:
        if (m_iFrame > start) --m_iFrame;
        break;
    case kPingPong:
        m_iFrame -= m_iDirection;
        if (m_iFrame < start || m_iFrame > end) {
            m_iDirection = -m_iDirection;
            m_iFrame -= 2 * m_iDirection;
        }
        break;
    case kRandom:
        // A reversed range has no frame to draw from (and an empty one would divide by 0).
        if (start < end) DrawRandom(start, end);
        break;
    default:
        break;
    }
}

// Needs start < end, because a single frame could never differ from the previous one and the loop
// would not end.
void AnimationFrameStepper::DrawRandom(int start, int end)
{
    const int previous = m_iFrame;
    const unsigned count = unsigned(end - start + 1);
    do
        m_iFrame = start + int(m_random() % count);
    while (m_iFrame == previous);
}

} // namespace quarn

#pragma once
// When the loading screen may be drawn again. Presenting a frame can cost more than the
// commands it shows (tens of milliseconds in a large window with software rendering), so a
// redraw waits a fixed interval and, after an expensive one, long enough that drawing stays
// a small share of the loading time. Loading never waits for the screen.
#include <chrono>

class CTQRedrawBudget {
public:
    using Clock = std::chrono::steady_clock;

    // At most one redraw per interval, and drawing at most share (0 to 1) of the time.
    explicit CTQRedrawBudget(Clock::duration interval = std::chrono::milliseconds(333), double share = 0.1);

    // Whether a redraw is due at now (the first one is due at once).
    bool IsDue(Clock::time_point now) const { return now >= m_next; }
    // A redraw ran from start to end.
    void Drawn(Clock::time_point start, Clock::time_point end);

private:
    Clock::duration m_interval;
    double m_share;
    Clock::time_point m_next{};
};

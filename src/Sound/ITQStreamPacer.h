#pragma once
// What the music streaming thread waits on between refills. The player uses the wall clock;
// tests hand in a pacer they step by hand, so streaming runs without real time passing.
#include <chrono>

namespace Tolvark::Sound {

class ITQStreamPacer {
public:
    virtual ~ITQStreamPacer() = default;
    // Blocks for one refill period; returns at once after Wake.
    virtual void Wait(std::chrono::milliseconds period) = 0;
    // Ends the current wait and every later one (the thread is asked to quit).
    virtual void Wake() = 0;
    // Makes waits block again, for the next streaming thread.
    virtual void Rearm() = 0;
};

} // namespace Tolvark::Sound

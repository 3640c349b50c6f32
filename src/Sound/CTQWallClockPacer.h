#pragma once
// Waits out refill periods on the wall clock; a shut-down does not have to sit out the rest
// of a period.
#include "Sound/ITQStreamPacer.h"

#include <condition_variable>
#include <mutex>

namespace Tolvark::Sound {

class CTQWallClockPacer : public ITQStreamPacer {
public:
    void Wait(std::chrono::milliseconds period) override;
    void Wake() override;
    void Rearm() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bWoken = false;
};

} // namespace Tolvark::Sound

#pragma once
// The demo clock as the timer provider sees it: time in milliseconds that can be started,
// stopped, reset and moved. The operations keep the time source's order.
#include <cstdint>

namespace Tolvark::Sound {

class ITQMusicClock {
public:
    virtual void GetTime(std::int32_t& out) = 0;
    // 0 when running, otherwise state - 1.
    virtual std::int32_t SetTime(const std::int32_t& ms) = 0;
    virtual bool Start() = 0;
    virtual bool Reset() = 0;
    virtual bool Stop() = 0;
    // 0 running, 1 stopped, 2 reset.
    virtual std::int32_t GetState() = 0;

protected:
    ~ITQMusicClock() = default;
};

} // namespace Tolvark::Sound

#pragma once
// A demo clock in whole milliseconds. States: 0 running, 1 stopped, 2 reset. The order of
// the virtual operations is part of the binary interface shared with plug-ins.
#include <cstdint>

namespace Tolvark::Time {

class ITQTimeSource {
public:
    enum State : std::int32_t { RUNNING = 0, STOPPED = 1, RESET = 2 };

    virtual ~ITQTimeSource() = default;
    virtual void GetTime(std::int32_t& out) = 0;
    // Makes the current time ms; answers 0 when running, otherwise state - 1.
    virtual std::int32_t SetTime(const std::int32_t& ms) = 0;
    virtual bool Start() = 0;
    // Stops and goes back to 0.
    virtual bool Reset() = 0;
    // Pauses, keeping the time.
    virtual bool Stop() = 0;
    virtual std::int32_t GetState() = 0;
};

} // namespace Tolvark::Time

#pragma once
// An event reachable by name within the process: signalled or not; a manual-reset event
// stays signalled until Reset, an auto-reset one lets exactly one waiter through.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace Tolvark::Sound {

class CTQNamedEvent {
public:
    CTQNamedEvent(bool manualReset, bool signalled) : m_bManualReset(manualReset), m_bSignalled(signalled) {}

    // The event of that name; an existing one keeps its own kind and state.
    static std::shared_ptr<CTQNamedEvent> Create(const std::string& name, bool manualReset, bool signalled);
    // Null when no event of that name exists.
    static std::shared_ptr<CTQNamedEvent> Open(const std::string& name);

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was signalled within the time.
    bool Wait(std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bManualReset;
    bool m_bSignalled;
};

} // namespace Tolvark::Sound

#pragma once
// A recursive mutex reachable by name within the process. Usable with std::lock_guard.
#include <memory>
#include <mutex>
#include <string>

namespace Tolvark::Sound {

class CTQNamedMutex {
public:
    // The mutex of that name, made (not owned by anyone) when none exists.
    static std::shared_ptr<CTQNamedMutex> Create(const std::string& name);
    // Null when no mutex of that name exists.
    static std::shared_ptr<CTQNamedMutex> Open(const std::string& name);

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Tolvark::Sound

/*
 * Events shared by name through the registry, where Set, Reset and Wait work on one flag under the
 * mutex and the condition variable only tells waiters to look at it again.
 */
#include "Sound/CTQNamedEvent.h"

#include "Sound/TQNamedRegistry.h"

namespace Tolvark::Sound {

std::shared_ptr<CTQNamedEvent> CTQNamedEvent::Create(const std::string& name, bool manualReset,
                                                     bool signalled)
{
    return TQNamedRegistry<CTQNamedEvent>::Create(
        name, [&] { return std::make_shared<CTQNamedEvent>(manualReset, signalled); });
}

std::shared_ptr<CTQNamedEvent> CTQNamedEvent::Open(const std::string& name)
{
    return TQNamedRegistry<CTQNamedEvent>::Open(name);
}

void CTQNamedEvent::Set()
{
    {
        std::lock_guard guard(m_mutex);
        m_bSignalled = true;
    }
    // An auto-reset event wakes a single thread, since the first waiter to see the flag clears it.
    if (m_bManualReset)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void CTQNamedEvent::Reset()
{
    std::lock_guard guard(m_mutex);
    m_bSignalled = false;
}

bool CTQNamedEvent::IsSet() const
{
    std::lock_guard guard(m_mutex);
    return m_bSignalled;
}

bool CTQNamedEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The flag is tested before sleeping, so an earlier Set is not missed and a zero timeout
    // simply polls.
    if (!m_cv.wait_for(lock, timeout, [this] { return m_bSignalled; })) return false;
    if (!m_bManualReset) m_bSignalled = false;
    return true;
}

} // namespace Tolvark::Sound

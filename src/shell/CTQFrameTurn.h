#pragma once
// One thread's turn at the demo: the frame lock and, when a device turn is given, the
// graphics context with it. Released in reverse order when the turn ends.
#include "shell/ITQDeviceTurn.h"

#include <mutex>

class CTQFrameTurn {
public:
    explicit CTQFrameTurn(std::recursive_mutex& lock) : m_lock(lock, std::defer_lock) {}
    CTQFrameTurn(const CTQFrameTurn&) = delete;
    CTQFrameTurn& operator=(const CTQFrameTurn&) = delete;
    ~CTQFrameTurn() { Leave(); }

    void Enter(ITQDeviceTurn* device)
    {
        if (m_lock.owns_lock()) return;
        m_lock.lock();
        if (device) {
            device->Acquire();
            m_pDevice = device;
        }
    }
    void Leave()
    {
        if (m_pDevice) {
            m_pDevice->Release();
            m_pDevice = nullptr;
        }
        if (m_lock.owns_lock()) m_lock.unlock();
    }
    bool Entered() const { return m_lock.owns_lock(); }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    ITQDeviceTurn* m_pDevice = nullptr;
};

#pragma once
// A render target as the demo object model sees it: made, sized, and drawn into around an
// update. The engine provides the real one through a factory set here while it runs; the
// object model builds and runs without it (no factory: no target, nothing is redirected).
#include "Data/CTQSingleton.h"

#include <memory>

namespace Tolvark::DemoSys {

class ITQRenderTargetSlot {
public:
    virtual ~ITQRenderTargetSlot() = default;
    // Creates (or creates again) the target; width or height 0 means the screen's size.
    // False when there is no device to make it on.
    virtual bool Create(const char* name, unsigned width, unsigned height) = 0;
    virtual bool IsCreated() const = 0;
    // Makes the target current for what is drawn next, and gives the previous one back.
    virtual void Push() = 0;
    virtual void Pop() = 0;
};

using TQRenderTargetSlotFactory = std::unique_ptr<ITQRenderTargetSlot> (*)();

class CTQRenderTargetSlotHook : public Common::CTQSingleton<CTQRenderTargetSlotHook, 0> {
public:
    TQRenderTargetSlotFactory Get() const { return m_pFactory; }
    void Set(TQRenderTargetSlotFactory factory) { m_pFactory = factory; }

private:
    TQRenderTargetSlotFactory m_pFactory = nullptr;
};

inline void TQSetRenderTargetSlotFactory(TQRenderTargetSlotFactory factory)
{
    CTQRenderTargetSlotHook::Instance().Set(factory);
}

// A new slot from the installed factory, or null when none is installed.
inline std::unique_ptr<ITQRenderTargetSlot> TQCreateRenderTargetSlot()
{
    TQRenderTargetSlotFactory factory = CTQRenderTargetSlotHook::Instance().Get();
    return factory ? factory() : nullptr;
}

} // namespace Tolvark::DemoSys

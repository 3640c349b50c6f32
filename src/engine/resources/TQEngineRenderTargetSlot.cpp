/*
 * Gives the object model its render targets through a factory function, each slot object owning
 * one RenderTarget. Push and Pop are paired by a flag, so a Pop after a failed Push leaves the
 * stack alone.
 */
#include "engine/resources/TQEngineRenderTargetSlot.h"

#include "engine/core/Core.h"
#include "engine/resources/RenderTargetStack.h"

#include <exception>

namespace quarn {

namespace {

std::unique_ptr<Tolvark::DemoSys::ITQRenderTargetSlot> MakeSlot()
{
    return std::make_unique<TQEngineRenderTargetSlot>();
}

} // namespace

bool TQEngineRenderTargetSlot::Create(const char* name, unsigned width, unsigned height)
{
    Core& core = Core::Instance();
    if (!core.IsInitialised()) return false;
    // One zero is enough to replace both sizes: 512 by 0 becomes the full back buffer.
    if (width == 0 || height == 0) {
        width = core.GetBackBufferWidth();
        height = core.GetBackBufferHeight();
    }
    m_CTarget.Release();
    m_CTarget.Create(name ? name : "", width, height, true);
    return m_CTarget.IsCreated();
}

void TQEngineRenderTargetSlot::Push()
{
    // Cleared first because the push can throw.
    m_bPushed = false;
    if (!m_CTarget.IsCreated()) return;
    TQPushRenderTarget(&m_CTarget, true);
    m_bPushed = true;
}

void TQEngineRenderTargetSlot::Pop()
{
    if (!m_bPushed) return;
    m_bPushed = false;
    // With another target on top, popping would remove the wrong one.
    if (TQGetTopRenderTarget() != &m_CTarget) return;
    try {
        TQPopRenderTarget();
    } catch (const std::exception&) {
        // The target below went away meanwhile; the exception has logged why.
    }
}

void TQInstallEngineRenderTargetSlots()
{
    Tolvark::DemoSys::TQSetRenderTargetSlotFactory(&MakeSlot);
}

void TQRemoveEngineRenderTargetSlots()
{
    Tolvark::DemoSys::TQSetRenderTargetSlotFactory(nullptr);
}

} // namespace quarn

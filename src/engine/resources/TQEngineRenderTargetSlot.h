#pragma once
// The engine's side of the object model's render-target slots (DemoSys/ITQRenderTargetSlot.h):
// a RenderTarget pushed onto the engine's target stack. The texture manager installs the
// factory while it exists, so the object model gets real targets exactly while the engine runs.
#include "DemoSys/ITQRenderTargetSlot.h"
#include "engine/resources/RenderTarget.h"

namespace quarn {

class TQEngineRenderTargetSlot : public Tolvark::DemoSys::ITQRenderTargetSlot {
public:
    bool Create(const char* name, unsigned width, unsigned height) override;
    bool IsCreated() const override { return m_CTarget.IsCreated(); }
    void Push() override;
    void Pop() override;

    RenderTarget& GetTarget() { return m_CTarget; }

private:
    RenderTarget m_CTarget;
    bool m_bPushed = false;
};

void TQInstallEngineRenderTargetSlots();
void TQRemoveEngineRenderTargetSlots();

} // namespace quarn

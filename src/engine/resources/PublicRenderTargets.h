#pragma once
// The render targets other modifiers may pick by name (the editor lists them as the range
// of a render-target reference). Material modifiers subscribe to the two events to rebind
// textures when a target appears or goes.
#include "Data/CTQSingleton.h"
#include "Data/CTQString.h"
#include "engine/resources/CTQEvent.h"

#include <vector>

namespace quarn {

class RenderTarget;

class PublicRenderTargets : public Tolvark::Common::CTQSingleton<PublicRenderTargets, 0> {
public:
    using Event = CTQEvent<GenericEventArgs<Tolvark::Data::CTQString>>;

    // Appends the target (once) and raises the added event with its name.
    void Add(RenderTarget* target);
    // Removes the target and raises the removed event with its name; unknown targets are ignored.
    void Remove(RenderTarget* target);
    bool Contains(const RenderTarget* target) const;

    // The first target whose name equals `name` without regard to letter case, or null.
    RenderTarget* Find(const Tolvark::Data::CTQString& name) const;
    const std::vector<RenderTarget*>& GetTargets() const { return m_targets; }

    Event& OnAdded() { return m_CAdded; }
    Event& OnRemoved() { return m_CRemoved; }

private:
    std::vector<RenderTarget*> m_targets;
    Event m_CAdded;
    Event m_CRemoved;
};

} // namespace quarn

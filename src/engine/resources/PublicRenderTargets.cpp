/*
 * Keeps the list of offered targets as plain pointers it does not own, in the order they were
 * added, and raises an event with the target's name after each change, so a handler already sees
 * the new list.
 */
#include "engine/resources/PublicRenderTargets.h"

#include "engine/resources/RenderTarget.h"

#include <algorithm>

namespace quarn {

void PublicRenderTargets::Add(RenderTarget* target)
{
    // A repeated Add raises no second event.
    if (!target || Contains(target)) return;
    m_targets.push_back(target);
    m_CAdded.Raise({target->GetName()});
}

void PublicRenderTargets::Remove(RenderTarget* target)
{
    auto it = std::find(m_targets.begin(), m_targets.end(), target);
    if (it == m_targets.end()) return;
    m_targets.erase(it);
    m_CRemoved.Raise({target->GetName()});
}

bool PublicRenderTargets::Contains(const RenderTarget* target) const
{
    return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

RenderTarget* PublicRenderTargets::Find(const Tolvark::Data::CTQString& name) const
{
    for (RenderTarget* target : m_targets)
        if (target->GetName() == name) return target;
    return nullptr;
}

} // namespace quarn

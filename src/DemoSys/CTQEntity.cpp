/*
 * Ties an entity's name and lifetime to at most one watcher, which hears of renames, replacement
 * and destruction.
 */
#include "DemoSys/CTQEntity.h"

#include "DemoSys/IEntityFactory.h"

#include <utility>

namespace Tolvark::DemoSys {

CTQEntity::~CTQEntity()
{
    if (m_pWatcher) m_pWatcher->EntityGone(*this);
}

void CTQEntity::SetWatcher(ITQEntityWatcher* watcher)
{
    ITQEntityWatcher* previous = std::exchange(m_pWatcher, watcher);
    if (previous && previous != watcher) previous->EntityGone(*this);
}

void CTQEntity::SetName(const Data::CTQString& name)
{
    m_CName = name;
    if (m_pWatcher) m_pWatcher->EntityRenamed(*this);
}

void CTQEntity::Destroy()
{
    // Either branch may end this object, so callers must not touch it afterwards.
    if (m_pFactory)
        m_pFactory->Destroy(this);
    else
        delete this;
}

} // namespace Tolvark::DemoSys

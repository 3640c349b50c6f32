#include "DemoSys/CTQEntity.h"

#include "DemoSys/IEntityFactory.h"

namespace Tolvark::DemoSys {

void CTQEntity::Destroy()
{
    if (m_pFactory)
        m_pFactory->Destroy(this);
    else
        delete this;
}

} // namespace Tolvark::DemoSys

/*
 * Keeps the delete where IEntity is fully defined; the factory template's header only
 * forward-declares it.
 */
#include "DemoSys/IEntityFactory.h"

#include "DemoSys/IEntity.h"

namespace Tolvark::DemoSys {

void TQDeleteEntity(IEntity* entity)
{
    delete entity;
}

} // namespace Tolvark::DemoSys

/*
 * Stores owned entity factories in two lists and hands out plain pointers to them by index; the
 * lists keep ownership.
 */
#include "DemoSys/CTQPluginFactory.h"

#include "Data/ISingleton.h"

namespace Tolvark::DemoSys {

void CTQPluginFactory::SetHost(void* registry)
{
    if (registry) Common::TQAdoptSingletonRegistry(static_cast<Common::SingletonRegistry*>(registry));
}

IEntityFactory* CTQPluginFactory::GetModifierFactory(unsigned index)
{
    // Null also comes back for an entry added as null, so loops should end at the count and not at
    // the first null.
    return index < m_modifiers.Size() ? m_modifiers[index].Get() : nullptr;
}

IEntityFactory* CTQPluginFactory::GetControllerFactory(unsigned index)
{
    return index < m_controllers.Size() ? m_controllers[index].Get() : nullptr;
}

void CTQPluginFactory::AddModifierFactory(std::unique_ptr<IEntityFactory> factory)
{
    m_modifiers.Add(Common::CTQSmartPtr<IEntityFactory>(factory.release()));
}

void CTQPluginFactory::AddControllerFactory(std::unique_ptr<IEntityFactory> factory)
{
    m_controllers.Add(Common::CTQSmartPtr<IEntityFactory>(factory.release()));
}

} // namespace Tolvark::DemoSys

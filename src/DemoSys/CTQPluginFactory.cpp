#include "DemoSys/CTQPluginFactory.h"

#include "Data/ISingleton.h"

namespace Tolvark::DemoSys {

void CTQPluginFactory::SetHost(void* registry)
{
    if (registry) Common::TQAdoptSingletonRegistry(static_cast<Common::SingletonRegistry*>(registry));
}

IEntityFactory* CTQPluginFactory::GetModifierFactory(unsigned index)
{
    return index < m_modifiers.Size() ? m_modifiers[index].Get() : nullptr;
}

IEntityFactory* CTQPluginFactory::GetControllerFactory(unsigned index)
{
    return index < m_controllers.Size() ? m_controllers[index].Get() : nullptr;
}

void CTQPluginFactory::AddModifierFactory(IEntityFactory* factory)
{
    m_modifiers.Add(Common::CTQSmartPtr<IEntityFactory>(factory));
}

void CTQPluginFactory::AddControllerFactory(IEntityFactory* factory)
{
    m_controllers.Add(Common::CTQSmartPtr<IEntityFactory>(factory));
}

} // namespace Tolvark::DemoSys

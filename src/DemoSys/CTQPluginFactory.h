#pragma once
// The unit through which built-in and plug-in entities are offered: arrays of modifier and
// controller factories. The order of the virtual operations is part of the binary
// interface shared with plug-ins: do not reorder.
#include "Data/CTQArray.h"
#include "Data/CTQSmartPtr.h"
#include "DemoSys/IEntityFactory.h"

#include <memory>

namespace Tolvark::DemoSys {

class CTQPluginFactory {
public:
    virtual ~CTQPluginFactory() = default;
    // registry: the host's singleton registry; adopted unless this module already has one.
    virtual void SetHost(void* registry);
    // Null beyond the last factory.
    virtual IEntityFactory* GetModifierFactory(unsigned index);
    virtual IEntityFactory* GetControllerFactory(unsigned index);

    // A null factory takes its place in the list (listings skip it).
    void AddModifierFactory(std::unique_ptr<IEntityFactory> factory);
    void AddControllerFactory(std::unique_ptr<IEntityFactory> factory);
    unsigned GetModifierFactoryCount() const { return m_modifiers.Size(); }
    unsigned GetControllerFactoryCount() const { return m_controllers.Size(); }

private:
    Data::CTQArray<Common::CTQSmartPtr<IEntityFactory>> m_modifiers;
    Data::CTQArray<Common::CTQSmartPtr<IEntityFactory>> m_controllers;
};

} // namespace Tolvark::DemoSys

#pragma once
// Told when an entity it watches changes its name, and when it stops watching it (the entity
// goes away or has another watcher now): the demo files its entities by name and must see a
// rename, whoever makes it.
namespace Tolvark::DemoSys {

class CTQEntity;

class ITQEntityWatcher {
public:
    virtual void EntityRenamed(CTQEntity& entity) = 0;
    virtual void EntityGone(CTQEntity& entity) = 0;

protected:
    ~ITQEntityWatcher() = default;
};

} // namespace Tolvark::DemoSys

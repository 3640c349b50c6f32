#pragma once
// The common part of every entity: owner, the sequencer item being played, the factory
// that made it and the instance name.
#include "DemoSys/IEntity.h"
#include "DemoSys/ITQEntityWatcher.h"
#include "Time/CTQGenInterval.h"

namespace Tolvark::DemoSys {

class IEntityFactory;

class CTQEntity : public virtual IEntity {
public:
    explicit CTQEntity(IEntityFactory* factory) : m_pFactory(factory) {}
    ~CTQEntity() override;

    const Data::CTQString& GetName() const override { return m_CName; }
    void SetName(const Data::CTQString& name) override;
    IAnimatable* GetAnimatable() override { return nullptr; }
    bool IsAnimatable() override { return GetAnimatable() != nullptr; }
    bool IsModifier() const override { return false; }
    bool IsController() const override { return false; }
    // Without a factory (entities made directly) the entity deletes itself.
    void Destroy() override;
    void SetOwner(IDemoHost* host) override { m_pOwner = host; }

    IDemoHost* GetOwner() const { return m_pOwner; }
    IEntityFactory* GetFactory() const { return m_pFactory; }
    const Time::CTQGenInterval<int>* GetActiveInterval() const { return m_pActiveInterval; }
    // Written by the complex before every Update.
    void SetActiveInterval(const Time::CTQGenInterval<int>* interval) { m_pActiveInterval = interval; }
    // The one watcher told of renames and of the end (null: none); a watcher replaced by
    // another one is told as if the entity went away.
    void SetWatcher(ITQEntityWatcher* watcher);
    ITQEntityWatcher* GetWatcher() const { return m_pWatcher; }

protected:
    IDemoHost* m_pOwner = nullptr;
    const Time::CTQGenInterval<int>* m_pActiveInterval = nullptr;
    IEntityFactory* m_pFactory;
    Data::CTQString m_CName = "<Unnamed>";

private:
    ITQEntityWatcher* m_pWatcher = nullptr;
};

} // namespace Tolvark::DemoSys

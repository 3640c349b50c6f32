#pragma once
// Makes and destroys entities of one class. The order of the virtual operations is part
// of the binary interface shared with plug-ins: do not reorder.

namespace Tolvark::DemoSys {

class IEntity;

class IEntityFactory {
public:
    virtual ~IEntityFactory() = default;
    // A new entity that keeps a pointer to this factory.
    virtual IEntity* Create() = 0;
    virtual void Destroy(IEntity* entity) = 0;
};

// Deletes an entity through its virtual destructor (defined where IEntity is complete).
void TQDeleteEntity(IEntity* entity);

// The generic factory of entity class T, whose constructor takes the factory.
template <class T> class CTQEntitityFactory : public IEntityFactory {
public:
    IEntity* Create() override { return new T(this); }
    void Destroy(IEntity* entity) override { TQDeleteEntity(entity); }
};

} // namespace Tolvark::DemoSys

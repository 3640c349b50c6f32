#pragma once
// One named parameter of an entity. The value object belongs to the entity; the parameter
// only points at it and stores its name and range text in it.
#include "Data/CTQMethodPtr.h"
#include "Data/CTQSmartPtr.h"
#include "Data/IObject.h"

#include <vector>

namespace Tolvark::DemoSys {

class IController;

class CTQParam {
public:
    CTQParam(Data::IObject* object, const char* name);
    // onChange is owned by the parameter.
    CTQParam(Data::IObject* object, const char* name, Data::IMethodPtr* onChange);
    CTQParam(Data::IObject* object, const char* name, const char* range);
    CTQParam(Data::IObject* object, const char* name, Data::IMethodPtr* onChange, const char* range);
    CTQParam(const CTQParam&) = delete;
    CTQParam& operator=(const CTQParam&) = delete;
    // A controller still driving the parameter lets go, so it never writes into a parameter
    // that an entity dropped (a deleted entity, a reloaded effect's parameters).
    virtual ~CTQParam();

    Data::IObject* GetObj() const { return m_pObject; }
    const char* GetName() const { return m_pObject->GetName(); }
    // Tells the owner that the value was changed from outside.
    void Notify();

    // The controller attached last. Attaching another replaces the reference, but the earlier
    // one keeps driving the parameter until it is attached elsewhere or destroyed.
    IController* GetController() const { return m_pController; }
    void SetController(IController* controller);
    // A controller that drives the parameter no more (attached elsewhere or destroyed).
    void ReleaseController(IController* controller);

private:
    Data::IObject* m_pObject;
    Common::CTQSmartPtr<Data::IMethodPtr> m_onChange;
    IController* m_pController = nullptr;
    std::vector<IController*> m_drivers; // every controller attached here, told when it dies
};

// Binds a member function of an entity as a parameter's change notification.
template <class T> Data::IMethodPtr* TQOnChange(T* object, void (T::*method)())
{
    return new Data::CTQMethodPtr<T>(object, method);
}

} // namespace Tolvark::DemoSys

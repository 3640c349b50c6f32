#pragma once
// A resource manager handed through a modifier slot. Managers of different resources share
// no base, so the object remembers which kind it holds and answers only for that kind.
#include "DemoSys/IModifierData.h"
#include "engine/resources/RessourceManager.h"

#include <typeindex>
#include <typeinfo>

class CResourceManagerModifierData : public Tolvark::DemoSys::CTQModifierData<CResourceManagerModifierData> {
public:
    template <class R>
    explicit CResourceManagerModifierData(quarn::RessourceManager<R>* manager)
        : m_pManager(manager), m_kind(typeid(R))
    {
    }

    // The manager when it manages resources of class R, else null.
    template <class R> quarn::RessourceManager<R>* Get() const
    {
        return m_kind == std::type_index(typeid(R)) ? static_cast<quarn::RessourceManager<R>*>(m_pManager)
                                                    : nullptr;
    }

private:
    void* m_pManager;
    std::type_index m_kind;
};

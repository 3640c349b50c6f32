#pragma once
// Base of every named engine resource. The name is the registry key of the manager that
// owns the object; the object itself survives Unload, which only gives back what the
// device holds. The order of the virtual operations is fixed: destructor, size, Load, Unload.
#include "Data/CTQString.h"

#include <cstdint>

namespace quarn {

class Ressource {
public:
    explicit Ressource(const Tolvark::Data::CTQString& name) : m_CName(name) {}
    virtual ~Ressource() = default;
    Ressource(const Ressource&) = delete;
    Ressource& operator=(const Ressource&) = delete;

    // Bytes the resource is expected to occupy; added to the manager's total on registration.
    virtual std::uint32_t GetSize() const { return 0; }
    // True when the resource is usable afterwards.
    virtual bool Load() = 0;
    // Releases device objects and keeps the object.
    virtual void Unload() {}

    const Tolvark::Data::CTQString& GetName() const { return m_CName; }
    bool IsLoaded() const { return m_bLoaded; }

protected:
    Tolvark::Data::CTQString m_CName;
    bool m_bLoaded = false;
};

} // namespace quarn

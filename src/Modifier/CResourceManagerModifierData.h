#pragma once
// A scene's material manager as it travels from the scene modifier to the modifiers that
// pick materials out of it. The manager stays the scene's.
#include "DemoSys/IModifierData.h"

namespace quarn {
class MaterialManager;
}

class CResourceManagerModifierData : public Tolvark::DemoSys::CTQModifierData<CResourceManagerModifierData> {
public:
    explicit CResourceManagerModifierData(quarn::MaterialManager& manager) : m_manager(manager) {}
    quarn::MaterialManager& GetManager() const { return m_manager; }

private:
    quarn::MaterialManager& m_manager;
};

#pragma once
// What travels from a particle-system modifier to the manager that draws it: a system that
// can be moved to a time and drawn with the camera the core holds, and that takes forces.
#include "DemoSys/IModifierData.h"

namespace quarn {

class Force;
class RenderItem;

class IParticleSystem : public Tolvark::DemoSys::CTQModifierData<IParticleSystem> {
public:
    ~IParticleSystem() override = default;

    // Moves the system to the time in seconds.
    virtual void Update(float seconds) = 0;
    // The drawable the manager files in its render queue's "Particles" group.
    virtual RenderItem& GetRenderItem() = 0;
    virtual void AddForce(const Force* force) = 0;
    virtual void RemoveForce(const Force* force) = 0;
};

} // namespace quarn

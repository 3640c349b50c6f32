#pragma once
// A force acting on the particles of the systems it is connected to. Attract and repel act
// within a sphere around the position whose radius is the strength, growing linearly from
// nothing at the edge to the full radius at the centre; gravity accelerates everywhere along
// the position taken as a direction, by the strength.
#include "DemoSys/IModifierData.h"
#include "platform/gfx/GfxTypes.h"

namespace quarn {

class Force : public Tolvark::DemoSys::CTQModifierData<Force> {
public:
    enum Type { ATTRACT = 0, REPEL = 1, GRAVITY = 2 };

    // The acceleration (units per second squared) at a point; zero when disabled.
    pallomir::gfx::Vector3 AccelerationAt(const pallomir::gfx::Vector3& point) const;

    pallomir::gfx::Vector3 position;
    float strength = 1.0f;
    int type = ATTRACT;
    bool enabled = true;
};

} // namespace quarn

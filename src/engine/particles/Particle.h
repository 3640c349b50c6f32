#pragma once
// One entry of a particle system's pool: a fixed-size record, reset in place when the entry
// is reused, so that the pool never allocates after it is made.
#include "platform/gfx/GfxTypes.h"

namespace quarn {

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

class Particle {
public:
    virtual ~Particle() = default;

    // Ages the particle by dt seconds and moves it along its velocity (scaled by its inverse
    // mass); false once it is dead: a negative (or not a number) life span, an age beyond the
    // life span, or a negative age.
    virtual bool Update(float dt);

    float lifeSpan = -1.0f;
    float age = 0.0f;
    pallomir::gfx::Vector3 position, previousPosition, renderPosition;
    pallomir::gfx::Vector3 velocity;
    float inverseMass = 1.0f;
    ParticleColor color;
    // What the kinds keep per particle: the index of a smoke particle's target point, the
    // height a rain drop hit the ground at.
    int tag = 0;
};

} // namespace quarn

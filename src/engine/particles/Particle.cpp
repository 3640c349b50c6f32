#include "engine/particles/Particle.h"

namespace quarn {

bool Particle::Update(float dt)
{
    // Written so that a life span that is not a number also counts as dead.
    if (!(lifeSpan >= 0.0f)) return false;
    age += dt;
    if (age > lifeSpan || age < 0.0f) return false;
    previousPosition = position;
    const float step = inverseMass * dt;
    position.x += velocity.x * step;
    position.y += velocity.y * step;
    position.z += velocity.z * step;
    return true;
}

} // namespace quarn

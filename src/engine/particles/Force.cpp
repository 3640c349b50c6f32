/*
 * Computes the acceleration one force gives a particle at a point, without keeping any state
 * between calls.
 */
#include "engine/particles/Force.h"

#include <cmath>

namespace quarn {

pallomir::gfx::Vector3 Force::AccelerationAt(const pallomir::gfx::Vector3& p) const
{
    if (!enabled) return {};
    if (type == GRAVITY) {
        const float length =
            std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
        if (length <= 0.0f) return {};
        // Dividing by the length makes the position a pure direction: (0, -2, 0) with strength 10
        // gives k = 5 and the result (0, -10, 0).
        const float k = strength / length;
        return {position.x * k, position.y * k, position.z * k};
    }
    if (type != ATTRACT && type != REPEL) return {};
    const pallomir::gfx::Vector3 d{position.x - p.x, position.y - p.y, position.z - p.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // At the centre the direction is undefined; outside the radius nothing acts.
    if (distance <= 0.0f || !(distance < strength)) return {};
    // With strength 10 and distance 4, k is 1.5, and d scaled by it has length 6, the depth inside
    // the sphere.
    float k = (strength - distance) / distance;
    if (type == REPEL) k = -k;
    return {d.x * k, d.y * k, d.z * k};
}

} // namespace quarn

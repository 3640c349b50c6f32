/*
 * Adds a spawn speed and an optional emitter marker to the common particle system.
 */
#include "engine/particles/PSysBasic.h"

#include "engine/renderqueue/MatrixMath.h"

namespace quarn {

void PSysBasic::Spawn(Particle& p)
{
    ParticleSystem::Spawn(p);
    // The base spawn sets the velocity, so scaling has to follow it.
    p.velocity = math::Scale(p.velocity, spawnSpeed);
}

std::uint32_t PSysBasic::WriteExtraPoints(PointVertex* out) const
{
    // This test must match ExtraPointCapacity, which announces room for one point under the same
    // flag.
    if (!renderPosition) return 0;
    const pallomir::gfx::Vector3 centre = math::Scale(math::Add(settings.spawnMin, settings.spawnMax), 0.5f);
    pallomir::gfx::Matrix world;
    GetWorldMatrix(world);
    const pallomir::gfx::Vector3 p = math::TransformPoint(centre, world);
    out[0] = {p.x, p.y, p.z, PackColor(settings.colorMax)};
    return 1;
}

} // namespace quarn

/*
 * Emits in bursts: each spark owed by the emission rate picks one origin and throws its particles
 * out from there. The base Spawn still gives every particle its life, mass, colour and starting
 * velocity, so it has to run before the position is replaced and the burst velocity added.
 */
#include "engine/particles/PSysSparks.h"

#include "engine/renderqueue/MatrixMath.h"

#include <cmath>
#include <numbers>

namespace quarn {

PSysSparks::PSysSparks(std::uint32_t capacity) : ParticleSystem(capacity)
{
    settings.gravity = 3.0f;
    settings.gravityOn = true;
    settings.emissionRate = 2.0f;
}

void PSysSparks::Emit(float dt)
{
    const std::uint32_t sparks = EmissionCount(dt);
    pallomir::gfx::Matrix world;
    GetWorldMatrix(world);
    for (std::uint32_t s = 0; s < sparks; ++s) {
        const pallomir::gfx::Vector3 origin =
            math::TransformPoint(m_positionRandom.Vector(settings.spawnMin, settings.spawnMax), world);
        for (std::uint32_t k = 0; k < particlesPerSpark; ++k) {
            const std::int64_t index = TakeEntry();
            if (index < 0) return;
            Particle& p = GetParticle(std::uint32_t(index));
            ParticleSystem::Spawn(p);
            // Evenly over the sphere: a uniform height and a uniform angle around it.
            const float z = m_kindRandom.Float(-1.0f, 1.0f);
            const float phi = m_kindRandom.Float(0.0f, 2.0f * std::numbers::pi_v<float>);
            const float speed = kSparkSpeed * m_kindRandom.Float(0.5f, 1.0f);
            // Radius of the unit sphere's slice at height z: 0.6 gives 0.8.
            const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
            // Overwrites the separate position Spawn drew, so the whole burst shares one origin.
            p.position = p.previousPosition = p.renderPosition = origin;
            p.velocity = math::Add(p.velocity,
                                   {speed * ring * std::cos(phi), speed * ring * std::sin(phi), speed * z});
        }
    }
}

} // namespace quarn

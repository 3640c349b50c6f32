/*
 * Places flat splashes either by emission over a disc or one at a time through Burst, with Born
 * filling the entry in both cases. Spawn applies the system's world matrix to its point, while
 * Burst uses the point as given, so its callers pass world coordinates. Size and alpha are not
 * stored but worked out from the particle's age at each draw.
 */
#include "engine/particles/PSysSplash.h"

#include "engine/renderqueue/MatrixMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarn {

namespace {

// The part of its life a particle has used, from 0 to 1; a zero life span counts as used up, which
// avoids a division by zero.
float LifeShare(const Particle& p)
{
    return p.lifeSpan > 0.0f ? std::clamp(p.age / p.lifeSpan, 0.0f, 1.0f) : 1.0f;
}

} // namespace

PSysSplash::PSysSplash(std::uint32_t capacity) : ParticleSystem(capacity)
{
    SetDrawMode(QUADS);
}

void PSysSplash::Born(Particle& p, const pallomir::gfx::Vector3& point)
{
    p.position = p.previousPosition = p.renderPosition = point;
    p.velocity = {};
    const float mass = m_massRandom.Float(settings.massMin, settings.massMax);
    p.inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    p.color = m_colorRandom.Color(settings.colorMin, settings.colorMax);
    p.lifeSpan = m_lifeRandom.Float(settings.lifeMin, settings.lifeMax);
    p.age = 0.0f;
}

bool PSysSplash::Burst(const pallomir::gfx::Vector3& point)
{
    const std::int64_t index = TakeEntry();
    if (index < 0) return false;
    Born(GetParticle(std::uint32_t(index)), point);
    return true;
}

void PSysSplash::Spawn(Particle& p)
{
    pallomir::gfx::Vector3 centre = m_positionRandom.Vector(settings.spawnMin, settings.spawnMax);
    const float angle = m_kindRandom.Float(0.0f, 2.0f * std::numbers::pi_v<float>);
    // The square root spreads the splashes evenly over the disc's area.
    const float radius = emissionRadius * std::sqrt(m_kindRandom.Float(0.0f, 1.0f));
    centre.x += radius * std::cos(angle);
    centre.z += radius * std::sin(angle);
    centre.y += planeHeight;
    pallomir::gfx::Matrix world;
    GetWorldMatrix(world);
    Born(p, math::TransformPoint(centre, world));
}

float PSysSplash::ParticleSize(const Particle& p) const
{
    if (!fadeScaleOut) return settings.size;
    // Size 4 growing to 8 gives 6 at half the life.
    return settings.size + (endSize - settings.size) * LifeShare(p);
}

ParticleColor PSysSplash::DrawColor(const Particle& p) const
{
    ParticleColor c = FadedColor(p);
    // Multiplies the fade towards the death colour: at three quarters of the life, alpha 1 with
    // the default settings becomes 0.5 × 0.25 = 0.125.
    if (fadeScaleOut) c.a *= 1.0f - LifeShare(p);
    return c;
}

void PSysSplash::WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const
{
    // Flat on the horizontal plane, like a ring spreading on the ground.
    const float h = ParticleSize(p) * m_fHalfPerSize;
    const pallomir::gfx::Vector3& c = p.position;
    const QuadVertex a{c.x - h, c.y, c.z + h, color, 0, 0};
    const QuadVertex b{c.x + h, c.y, c.z + h, color, 1, 0};
    const QuadVertex d{c.x - h, c.y, c.z - h, color, 0, 1};
    const QuadVertex e{c.x + h, c.y, c.z - h, color, 1, 1};
    out[0] = a, out[1] = b, out[2] = d, out[3] = d, out[4] = b, out[5] = e;
}

} // namespace quarn

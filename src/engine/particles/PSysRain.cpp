/*
 * Simulates rain as falling streaks, with a second particle system for the splashes. Drops start
 * on a ring at a fixed height; after each simulation step those at or below the ground leave a
 * splash and free their entry. The two systems are updated and drawn together, and the splashes
 * copy colours and blending from the drops when ConfigureSplashes is called, so later changes to
 * those settings need another call.
 */
#include "engine/particles/PSysRain.h"

#include "engine/renderqueue/MatrixMath.h"

#include <cmath>
#include <numbers>

namespace quarn {

PSysRain::PSysRain(std::uint32_t capacity) : ParticleSystem(capacity), m_splashes(capacity)
{
    SetDrawMode(QUADS);
    // With no emission of its own, the splash system gets its particles from the bursts in
    // Simulate.
    m_splashes.settings.emissionRate = 0.0f;
    m_splashes.Seed(7);
    ConfigureSplashes(1.0f, 8.0f);
}

void PSysRain::ConfigureSplashes(float startSize, float endSize)
{
    ParticleSettings& s = m_splashes.settings;
    s.colorMin = settings.colorMin, s.colorMax = settings.colorMax, s.colorAtDeath = settings.colorAtDeath;
    s.zTest = settings.zTest, s.alpha = settings.alpha;
    s.size = startSize;
    // A splash is over in a moment, whatever the drops' life spans.
    s.lifeMin = 0.25f, s.lifeMax = 0.45f;
    s.fadeStart = 1.0f;
    m_splashes.endSize = endSize;
    m_splashes.fadeScaleOut = true;
    if (m_splashes.GetCapacity() != GetCapacity()) m_splashes.SetCapacity(GetCapacity());
}

void PSysRain::Update(float seconds)
{
    // Splashes first: those the drops leave in this update start at age 0.
    m_splashes.Update(seconds);
    ParticleSystem::Update(seconds);
}

void PSysRain::Simulate(float dt)
{
    // The base step goes first, so that the ground test sees the positions it leaves.
    ParticleSystem::Simulate(dt);
    for (std::uint32_t i = 0; i < GetCapacity(); ++i) {
        if (!InUse(i)) continue;
        const Particle& p = GetParticle(i);
        if (p.position.y > groundHeight) continue;
        if (splashEnabled) m_splashes.Burst({p.position.x, groundHeight, p.position.z});
        // Freed last, because p refers to the entry and the burst still reads its position.
        FreeEntry(i);
    }
}

void PSysRain::Spawn(Particle& p)
{
    ParticleSystem::Spawn(p);
    const float angle = m_kindRandom.Float(0.0f, 2.0f * std::numbers::pi_v<float>);
    // Drawing the square of the radius spreads drops evenly over the area: from 0 to 10, a draw of
    // 25 gives radius 5, so a quarter of the drops land in the inner quarter of the disc.
    const float radius = std::sqrt(m_kindRandom.Float(radiusFrom * radiusFrom, radiusTo * radiusTo));
    p.position.x += radius * std::cos(angle);
    p.position.z += radius * std::sin(angle);
    p.position.y = emissionHeight;
    // All three positions must agree, or the new drop would keep traces of the place the base
    // spawn chose.
    p.previousPosition = p.renderPosition = p.position;
    p.velocity.y -= speed;
}

void PSysRain::WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const
{
    pallomir::gfx::Vector3 dir = math::Normalise(p.velocity);
    // A drop at rest has no direction, so its streak is drawn as if falling straight down.
    if (dir.x == 0 && dir.y == 0 && dir.z == 0) dir = {0, -1, 0};
    const pallomir::gfx::Vector3 head = p.position;
    const pallomir::gfx::Vector3 tail = math::Sub(head, math::Scale(dir, trailLength));
    // The side is perpendicular to both the fall and the line to the eye, which turns the streak's
    // flat face to the viewer. It vanishes when the eye lies on the streak's own line, hence the
    // fallback to m_right.
    pallomir::gfx::Vector3 side = math::Normalise(math::Cross(dir, math::Sub(m_eye, head)));
    if (side.x == 0 && side.y == 0 && side.z == 0) side = m_right;
    const pallomir::gfx::Vector3 h = math::Scale(side, widthEnd * 0.5f),
                                 t = math::Scale(side, widthStart * 0.5f);
    // Clearing the top byte keeps the colour but makes the tail transparent: 0xFF8090A0 becomes
    // 0x008090A0, and the streak fades in towards its head.
    const std::uint32_t clear = color & 0x00FFFFFFu;
    const QuadVertex tl{tail.x - t.x, tail.y - t.y, tail.z - t.z, clear, 0, 0};
    const QuadVertex tr{tail.x + t.x, tail.y + t.y, tail.z + t.z, clear, 1, 0};
    const QuadVertex hl{head.x - h.x, head.y - h.y, head.z - h.z, color, 0, 1};
    const QuadVertex hr{head.x + h.x, head.y + h.y, head.z + h.z, color, 1, 1};
    // Two triangles that share the edge from the tail's right corner to the head's left one.
    out[0] = tl, out[1] = tr, out[2] = hl, out[3] = hl, out[4] = tr, out[5] = hr;
}

void PSysRain::DrawExtras(float seconds)
{
    if (splashEnabled) m_splashes.Draw(seconds);
}

} // namespace quarn

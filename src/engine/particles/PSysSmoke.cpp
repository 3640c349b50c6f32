/*
 * Steers each smoke particle towards one point of the selected target set and can draw those
 * points as well. Spawn stores a random point index in the particle's tag; Simulate looks the
 * point up again in every step, places it with the target matrix and bends the velocity towards
 * it. The index is reduced modulo the set's size wherever it is used, so a live particle keeps a
 * valid point after the sets are swapped for smaller ones.
 */
#include "engine/particles/PSysSmoke.h"

#include "Data/Color.h"
#include "engine/renderqueue/MatrixMath.h"

#include <algorithm>
#include <cmath>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

gfx::Matrix Translation(const gfx::Vector3& t)
{
    gfx::Matrix m;
    m.m[3][0] = t.x, m.m[3][1] = t.y, m.m[3][2] = t.z;
    return m;
}

gfx::Matrix Scaling(const gfx::Vector3& s)
{
    gfx::Matrix m;
    m.m[0][0] = s.x, m.m[1][1] = s.y, m.m[2][2] = s.z;
    return m;
}

// Row-vector rotations, as the engine's matrices are laid out.
gfx::Matrix RotationX(float a)
{
    gfx::Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    m.m[1][1] = c, m.m[1][2] = s, m.m[2][1] = -s, m.m[2][2] = c;
    return m;
}

gfx::Matrix RotationY(float a)
{
    gfx::Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    m.m[0][0] = c, m.m[0][2] = -s, m.m[2][0] = s, m.m[2][2] = c;
    return m;
}

} // namespace

PSysSmoke::PSysSmoke(std::uint32_t capacity) : ParticleSystem(capacity)
{
    settings.size = 8.0f;
}

void PSysSmoke::Update(float seconds)
{
    // Stored before the base update, which calls Simulate, where the swirl reads it.
    m_fTime = seconds;
    ParticleSystem::Update(seconds);
}

const VPosTarget* PSysSmoke::SelectedTarget() const
{
    if (targetIndex < 0 || std::size_t(targetIndex) >= m_targets.size()) return nullptr;
    const VPosTarget& target = m_targets[std::size_t(targetIndex)];
    // An empty set counts as none, so callers can take a modulo by its size without dividing by
    // zero.
    return target.empty() ? nullptr : &target;
}

gfx::Matrix PSysSmoke::TargetMatrix() const
{
    const gfx::Vector3 back{-rotationCentre.x, -rotationCentre.y, -rotationCentre.z};
    // With row vectors the leftmost matrix acts first. Scaling is about the origin, not the
    // rotation centre: scale 2 takes x = 3 to 6 wherever the centre lies.
    return Scaling(targetScale) * Translation(back) * RotationX(targetRotation.x) *
           RotationY(targetRotation.y) * math::RotationZ(targetRotation.z) * Translation(rotationCentre) *
           Translation(targetPosition);
}

bool PSysSmoke::TargetPoint(const Particle& p, gfx::Vector3& out) const
{
    const VPosTarget* target = SelectedTarget();
    if (!target) return false;
    const gfx::Vector3& point = (*target)[std::size_t(p.tag) % target->size()];
    out = math::TransformPoint(point, TargetMatrix());
    return true;
}

gfx::Vector3 PSysSmoke::Turbulence(const gfx::Vector3& p, float t) const
{
    const float f = delta;
    // No component depends on its own coordinate, and none exceeds the turbulence setting in
    // magnitude.
    return {turbulence * std::sin(p.y * f + 1.7f * t) * std::cos(p.z * f * 0.8f + t),
            turbulence * std::sin(p.z * f + 1.3f * t) * std::cos(p.x * f * 0.9f - t),
            turbulence * std::sin(p.x * f + 1.1f * t) * std::cos(p.y * f * 0.7f + 0.6f * t)};
}

void PSysSmoke::Spawn(Particle& p)
{
    ParticleSystem::Spawn(p);
    const VPosTarget* target = SelectedTarget();
    p.tag = target ? int(m_kindRandom.Float(0.0f, float(target->size()))) : 0;
}

void PSysSmoke::Simulate(float dt)
{
    const gfx::Matrix matrix = TargetMatrix();
    const VPosTarget* target = SelectedTarget();
    // Capped at 1 so that a long step cannot overshoot the pull: 0.1 s turns the velocity by 0.2
    // of the difference, 0.5 s or more replaces it.
    const float turn = std::min(1.0f, kSteering * dt);
    for (std::uint32_t i = 0; i < GetCapacity(); ++i) {
        if (!InUse(i)) continue;
        Particle& p = GetParticle(i);
        if (!p.Update(dt)) {
            FreeEntry(i);
            continue;
        }
        gfx::Vector3 pull{0, speed, 0};
        if (target) {
            const gfx::Vector3 goal =
                math::TransformPoint((*target)[std::size_t(p.tag) % target->size()], matrix);
            // The pull shrinks with the distance, which is what lets a puff settle instead of
            // shooting past.
            pull = math::Scale(math::Sub(goal, p.position), speed);
        }
        p.velocity = math::Add(p.velocity, math::Scale(math::Sub(pull, p.velocity), turn));
        p.velocity = math::Add(p.velocity, math::Scale(Turbulence(p.position, m_fTime), dt));
        Accelerate(p, dt);
    }
}

std::uint32_t PSysSmoke::ExtraPointCapacity() const
{
    const VPosTarget* target = SelectedTarget();
    if (!renderTargets || !target) return 0;
    return std::uint32_t(std::min<std::size_t>(target->size(), kMaxTargetPoints));
}

std::uint32_t PSysSmoke::WriteExtraPoints(PointVertex* out) const
{
    // The same count that sized the buffer; being non-zero, it also guarantees a selected set
    // below.
    const std::uint32_t count = ExtraPointCapacity();
    if (count == 0) return 0;
    const VPosTarget& target = *SelectedTarget();
    const gfx::Matrix matrix = TargetMatrix();
    const std::uint32_t blue = 0xFF0000FFu;
    for (std::uint32_t k = 0; k < count; ++k) {
        const gfx::Vector3 p = math::TransformPoint(target[k], matrix);
        out[k] = {p.x, p.y, p.z, blue};
    }
    return count;
}

} // namespace quarn

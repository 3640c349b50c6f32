#pragma once
// Smoke: particles born in the spawn box, each given one point of the selected target set
// (a vertex-position file) at birth, and steered towards it: their velocity turns towards
// "distance to the point × speed" at a fixed rate, so puffs drift onto the shape and settle
// there. The target set is placed by its own transformation: scaled, rotated about the
// rotation centre (angles in radians, applied x, then y, then z), then moved. Turbulence
// adds a smooth swirl that changes with place and time; delta is its spatial frequency.
// Without targets the smoke rises at the speed. The selected set's points can be drawn as
// opaque blue points (at most 20000 of them) to see where the smoke is heading.
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/VPosFile.h"

namespace quarn {

class PSysSmoke : public ParticleSystem {
public:
    static constexpr std::uint32_t kMaxTargetPoints = 20000;
    // How quickly a particle's velocity turns towards its target's pull, per second.
    static constexpr float kSteering = 2.0f;

    explicit PSysSmoke(std::uint32_t capacity = 1000);

    void Update(float seconds) override;

    void SetTargets(std::vector<VPosTarget> targets) { m_targets = std::move(targets); }
    const std::vector<VPosTarget>& GetTargets() const { return m_targets; }
    // The selected set, or null when the index selects none.
    const VPosTarget* SelectedTarget() const;
    // The point a particle heads for, transformed; false without a target set.
    bool TargetPoint(const Particle& p, pallomir::gfx::Vector3& out) const;
    // The swirl's acceleration at a point and time.
    pallomir::gfx::Vector3 Turbulence(const pallomir::gfx::Vector3& p, float seconds) const;

    int targetIndex = 0;
    pallomir::gfx::Vector3 targetPosition, targetRotation, rotationCentre;
    pallomir::gfx::Vector3 targetScale{1, 1, 1};
    bool renderTargets = false;
    float turbulence = 0.5f;
    float delta = 1.0f;
    float speed = 1.0f;

protected:
    void Simulate(float dt) override;
    void Spawn(Particle& p) override;
    std::uint32_t ExtraPointCapacity() const override;
    std::uint32_t WriteExtraPoints(PointVertex* out) const override;

private:
    pallomir::gfx::Matrix TargetMatrix() const;

    std::vector<VPosTarget> m_targets;
    float m_fTime = 0.0f;
};

} // namespace quarn

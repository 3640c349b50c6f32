#pragma once
// The basic system: particles born in the spawn box, thrown along a random direction from
// the direction box (scaled by the spawn speed), pulled by gravity and the forces. It can
// also mark its emitter: the centre of the spawn box drawn as one more point.
#include "engine/particles/ParticleSystem.h"

namespace quarn {

class PSysBasic : public ParticleSystem {
public:
    explicit PSysBasic(std::uint32_t capacity = 1000) : ParticleSystem(capacity) {}

    float spawnSpeed = 1.0f;
    bool renderPosition = false;

protected:
    void Spawn(Particle& p) override;
    std::uint32_t ExtraPointCapacity() const override { return renderPosition ? 1u : 0u; }
    std::uint32_t WriteExtraPoints(PointVertex* out) const override;
};

} // namespace quarn

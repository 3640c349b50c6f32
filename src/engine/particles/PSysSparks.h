#pragma once
// Sparks: the emission rate counts sparks, not particles. Each spark bursts from one random
// point of the spawn box into its number of particles, thrown evenly in all directions at
// between half and the full spark speed (plus the spawn direction), then falling under the
// system's gravity. A full pool cuts a burst short.
#include "engine/particles/ParticleSystem.h"

namespace quarn {

class PSysSparks : public ParticleSystem {
public:
    static constexpr float kSparkSpeed = 3.0f;

    explicit PSysSparks(std::uint32_t capacity = 1000);

    std::uint32_t particlesPerSpark = 20;

protected:
    void Emit(float dt) override;
};

} // namespace quarn

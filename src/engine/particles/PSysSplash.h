#pragma once
// Splashes: particles born on a disc of the emission radius around the spawn point, in the
// horizontal emission plane, lying flat on it. With fading/scaling out each one grows from
// the particle size to the ending size over its life while its alpha runs out to nothing;
// without it a splash keeps its size and only fades towards the death colour. Rain uses one
// of these for the splashes of its drops (Burst).
#include "engine/particles/ParticleSystem.h"

namespace quarn {

class PSysSplash : public ParticleSystem {
public:
    explicit PSysSplash(std::uint32_t capacity = 1000);

    // Places one splash at a point now, when the pool has room; false when it is full.
    bool Burst(const pallomir::gfx::Vector3& point);

    float endSize = 8.0f;
    bool fadeScaleOut = true;
    float emissionRadius = 5.0f;
    float planeHeight = 0.0f;

protected:
    void Spawn(Particle& p) override;
    bool UsesQuads() const override { return true; }
    float ParticleSize(const Particle& p) const override;
    ParticleColor DrawColor(const Particle& p) const override;
    void WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const override;

private:
    void Born(Particle& p, const pallomir::gfx::Vector3& point);
};

} // namespace quarn

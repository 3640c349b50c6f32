#pragma once
// Rain: drops born in the horizontal emission plane on a ring between the two emission radii
// around the spawn point, falling at the emission speed (plus the spawn direction, a wind),
// drawn as tapered streaks: the trail behind each drop is as long as the trail length, as
// wide as the start width where it begins and as the end width at the drop, and fades out
// towards its start. A drop that reaches the ground plane dies there and, with splashes on,
// leaves a splash that spreads from the starting to the ending splash size and fades; the
// splashes are a system of their own, drawn with the splash textures.
#include "engine/particles/PSysSplash.h"

namespace quarn {

class PSysRain : public ParticleSystem {
public:
    explicit PSysRain(std::uint32_t capacity = 1000);

    void Update(float seconds) override;
    PSysSplash& GetSplashes() { return m_splashes; }
    // Copies the rain's colours, blending, Z test and life of a splash into the splashes.
    void ConfigureSplashes(float startSize, float endSize);

    float widthStart = 0.02f, widthEnd = 0.05f;
    float speed = 10.0f;
    float trailLength = 0.5f;
    float radiusFrom = 0.0f, radiusTo = 10.0f;
    bool splashEnabled = true;
    float emissionHeight = 10.0f;
    float groundHeight = 0.0f;

protected:
    void Simulate(float dt) override;
    void Spawn(Particle& p) override;
    void WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const override;
    void DrawExtras(float seconds) override;

private:
    PSysSplash m_splashes;
};

} // namespace quarn

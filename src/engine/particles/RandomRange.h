#pragma once
// A range that yields random values, each range with its own 32-bit generator state so that
// one system's draws do not depend on another's. The generator is the engine's own
// multiply-with-subtract step; with equal bounds no value is drawn and the state stays.
#include "engine/particles/Particle.h"

#include <cstdint>

namespace quarn {

class RandomRange {
public:
    explicit RandomRange(std::uint32_t state = 1) : m_uState(state) {}

    // The next state of the generator.
    static std::uint32_t Step(std::uint32_t state);

    float Float(float min, float max);
    // Components drawn in the order z, y, x.
    pallomir::gfx::Vector3 Vector(const pallomir::gfx::Vector3& min, const pallomir::gfx::Vector3& max);
    // Components drawn in the order a, b, g, r.
    ParticleColor Color(const ParticleColor& min, const ParticleColor& max);

    std::uint32_t GetState() const { return m_uState; }
    void SetState(std::uint32_t state) { m_uState = state; }

private:
    std::uint32_t m_uState;
};

} // namespace quarn

/*
 * Draws pseudo-random floats by stepping one 32-bit state, with vectors and colours built from one
 * Float call per component.
 */
#include "engine/particles/RandomRange.h"

namespace quarn {

std::uint32_t RandomRange::Step(std::uint32_t s)
{
    // Unsigned arithmetic wraps modulo 2^32, which is the step's definition.
    return (s & 1u) * 1588635695u - (s >> 1) * 1117695901u;
}

float RandomRange::Float(float min, float max)
{
    if (min == max) return min;
    // A state of 0 steps to 0 again, so from there min comes back on each draw.
    m_uState = Step(m_uState);
    // Dividing by 2^32 maps the state to 0 up to 1: state 2147483648 gives 0.5, so bounds 2 and 6
    // yield 4.
    return min + float(double(m_uState) / 4294967296.0) * (max - min);
}

pallomir::gfx::Vector3 RandomRange::Vector(const pallomir::gfx::Vector3& min,
                                           const pallomir::gfx::Vector3& max)
{
    if (min.x == max.x && min.y == max.y && min.z == max.z) return min;
    pallomir::gfx::Vector3 v;
    v.z = Float(min.z, max.z);
    v.y = Float(min.y, max.y);
    v.x = Float(min.x, max.x);
    return v;
}

ParticleColor RandomRange::Color(const ParticleColor& min, const ParticleColor& max)
{
    ParticleColor c;
    c.a = Float(min.a, max.a);
    c.b = Float(min.b, max.b);
    c.g = Float(min.g, max.g);
    c.r = Float(min.r, max.r);
    return c;
}

} // namespace quarn

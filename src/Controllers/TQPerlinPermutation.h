#pragma once
// The 256-entry permutation of the integers 0 to 255 from Ken Perlin's reference
// implementation of improved noise: the pseudo-random levels of the noise controllers.
#include <cstdint>

namespace Tolvark::DemoSys {

extern const std::uint8_t kTQPerlinPermutation[256];

} // namespace Tolvark::DemoSys

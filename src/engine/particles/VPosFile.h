#pragma once
// The vertex-position files of the smoke system: target point sets one after the other up
// to the end of the file, each an unsigned 32-bit little-endian count n followed by n points
// of three little-endian 32-bit floats. A file is taken whole or not at all: a count larger
// than the rest of the file holds, or bytes left over that cannot be a count, refuse it
// before anything is allocated for it.
#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

using VPosTarget = std::vector<pallomir::gfx::Vector3>;

// The targets of the file in file order; false (and out unchanged) for a damaged file.
bool TQReadVPosTargets(const std::uint8_t* data, std::size_t length, std::vector<VPosTarget>& out);

} // namespace quarn

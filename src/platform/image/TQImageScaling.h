#pragma once
// Size changes a texture loader makes to a decoded picture: stretching it to power-of-two
// sides with a linear filter, and building its mip chain with a 2x2 box filter. Both work
// on 32-bit images (A8R8G8B8, X8R8G8B8); convert others with TQConvertToArgb first.
#include "platform/image/TQImageResult.h"

namespace Tolvark::Platform {

// The smallest power of two not below `size` (1 for 0); sizes above 2^31 give 2^31.
std::uint32_t TQNextPowerOfTwo(std::uint32_t size);

// Level 0 of face 0 stretched to width x height: each target pixel centre maps onto the
// source, (x + 0.5) x source width / width - 0.5, sampled bilinearly with edges clamped.
TQImageResult TQResizeLinear(const CTQImage& image, std::uint32_t width, std::uint32_t height);

// Every face's level 0 followed by `levels` - 1 smaller levels (0 = down to 1 x 1), each the
// average of 2x2 pixels of the level before (of 2x1 or 1x1 along a side that is already 1).
TQImageResult TQBuildMipChain(const CTQImage& image, std::uint32_t levels);

} // namespace Tolvark::Platform

#pragma once
// Expands any image of this layer to 32-bit pixels (B, G, R, A in memory): A8R8G8B8 when the
// format stores alpha (DXT included, decoded in software), X8R8G8B8 with X = 255 otherwise.
// Grey becomes equal colour bytes; A8 becomes black with that alpha, as the device samples it.
#include "platform/image/TQImageResult.h"

namespace Tolvark::Platform {

TQImageResult TQConvertToArgb(const CTQImage& image);

// One surface of `format` into a 32-bit surface; false when this layer does not read the
// format or the surface holds fewer bytes than its size needs.
bool TQConvertSurfaceToArgb(TQImageFormat format, const TQSurface& in, TQSurface& out);

} // namespace Tolvark::Platform

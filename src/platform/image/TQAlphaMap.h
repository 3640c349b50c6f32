#pragma once
// Builds the combined texture of an image and an alpha mask (level 0 of each), the way the
// texture manager's alpha maps are made:
// - the result is A8R8G8B8, as large as the diffuse image (the mask without one);
// - the mask is sampled nearest, stepping by mask size / result size as accumulated floats;
// - a mask in A8R8G8B8 or X8R8G8B8 (R8G8B8) gives alpha = trunc((B + G + R) / 3); a mask in
//   any other format gives the byte at the texel's column of its row ("byte mode");
// - with a diffuse image its colours are kept; when the diffuse image is the mask itself
//   (pass the same object twice) every texel gets `colour`;
// - without a diffuse image the colour is black in byte mode, and the mask's top-left colour
//   in colour mode, and the alpha is inverted (255 - a).
// Compressed masks are decoded first (their blocks are not one byte a texel), and a diffuse
// image that is not 32-bit is expanded to 32 bits, so nothing is read outside the images.
#include "platform/image/TQImageResult.h"

namespace Tolvark::Platform {

struct TQAlphaMapColour {
    float r = 0, g = 0, b = 0;
};

TQImageResult TQCreateAlphaMap(const CTQImage* diffuse, const CTQImage& alpha, TQAlphaMapColour colour = {});

} // namespace Tolvark::Platform

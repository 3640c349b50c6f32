#pragma once
// Software decoding of S3TC blocks (DXT1 to DXT5): reference pixels for tests, and the
// fallback when a graphics driver cannot sample compressed textures.
//
// Colours expand from 5:6:5 by repeating their top bits; the in-between colours and alphas
// are computed on the expanded 8-bit values with integer division. DXT1 blocks whose first
// colour is not greater than the second hold three colours and a transparent black; the
// colour blocks of DXT2 to DXT5 always hold four colours. DXT2 and DXT4 decode like DXT3 and
// DXT5: their colours are already multiplied by alpha and stay so.
#include "platform/image/CTQImage.h"
#include "platform/image/TQImageFormat.h"

#include <cstdint>

namespace Tolvark::Platform {

// Decodes one block into 16 texels, row by row, each as B, G, R, A. `block` holds 8 bytes for
// DXT1 and 16 for the others; other formats give transparent black.
void TQDecodeDxtBlock(TQImageFormat format, const std::uint8_t* block, std::uint8_t bgra[64]);

// Decompresses a surface of blocks into an A8R8G8B8 surface of the same size. False (and the
// output untouched) when `blocks` is smaller than its size and format require.
bool TQDecompressDxt(TQImageFormat format, const TQSurface& blocks, TQSurface& out);

} // namespace Tolvark::Platform

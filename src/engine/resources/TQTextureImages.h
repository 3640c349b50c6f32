#pragma once
// The steps between a decoded image and a device texture: what a loaded file turns into
// (power-of-two sides, a limited mip chain, compressed data kept when the device samples
// it), copying an image into a device texture and reading a level back out.
#include "platform/image/CTQImage.h"

#include <cstdint>
#include <string>

namespace pallomir::gfx {
class Texture;
} // namespace pallomir::gfx

namespace quarn {

// Face 0 of a decoded file as a 2D texture gets it: sides rounded up to powers of two,
// `levels` mip levels (fewer when the sides run out, or when compressed data with fewer
// levels of its own stays compressed). Grey images keep their format; other formats the
// scaling cannot work on become 32-bit. False with a reason when the image cannot be used.
bool TQPrepareTextureImage(const Tolvark::Platform::CTQImage& decoded, std::uint32_t levels,
                           bool keepCompressed, Tolvark::Platform::CTQImage& out, std::string& error);

// A cube map as a cube texture gets it: A8R8G8B8, edges rounded up to a power of two and
// the full mip chain.
bool TQPrepareCubeImage(const Tolvark::Platform::CTQImage& decoded, Tolvark::Platform::CTQImage& out,
                        std::string& error);

// Copies every level (and face) the texture has from the image; false when a lock fails or
// the image has fewer levels or faces.
bool TQUploadImage(const Tolvark::Platform::CTQImage& image, pallomir::gfx::Texture& texture);

// Takes every texture off the Core's stages before one is released: the Core skips binding
// a texture its stage already holds, and a new texture may come to live at a released one's
// address. Materials bind what they draw with anew, so nothing drawn later is lost.
void TQUnbindStageTextures();

// Level 0 of face 0 of a lockable texture as an image of its format. False when it
// cannot be locked.
bool TQReadLevel0(pallomir::gfx::Texture& texture, Tolvark::Platform::CTQImage& out);

} // namespace quarn

#pragma once
// Reads DirectDraw Surface files: 2D textures and cube maps with their mip chains.
//
// DXT1 to DXT5 stay compressed (format = their four-character code). Uncompressed data keeps
// its format when the device knows it as such (A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5,
// A1R5G5B5, A4R4G4B4, X4R4G4B4, L8, A8L8, A8); other channel layouts are converted from their
// bit masks: colour into A8R8G8B8 (X8R8G8B8 without alpha), luminance into A8L8 (L8), alpha
// alone into A8. X bytes of X8R8G8B8 read as 255.
//
// Refused with a reason: volume textures, cube maps without all six faces, the extended
// ("DX10") header, and pixel formats other than the above. Every size is checked against the
// bytes present before anything is read or allocated, so a damaged file fails with a text.
#include "platform/image/TQImageResult.h"

#include <cstddef>

namespace Tolvark::Platform {

// True when the data starts with the DDS magic "DDS ".
bool TQIsDds(const void* data, std::size_t size);

TQImageResult TQReadDds(const void* data, std::size_t size);

} // namespace Tolvark::Platform

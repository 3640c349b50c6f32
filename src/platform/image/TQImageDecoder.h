#pragma once
// Decodes an image file held in memory: JPEG, PNG, TGA and BMP (through stb_image) and DDS
// (TQReadDds). The file type comes from the data, not from a name.
//
// JPEG, PNG, TGA and BMP give one surface, top row first, in the format their channels ask
// for: X8R8G8B8 for colour, A8R8G8B8 for colour with alpha, L8 for grey, A8L8 for grey with
// alpha (palette images count as colour). X bytes are 255.
#include "platform/image/TQImageResult.h"

#include <cstddef>

namespace Tolvark::Platform {

TQImageFileType TQDetectImageType(const void* data, std::size_t size);

// Never throws for bad data: the result carries a text such as "PNG image could not be
// decoded: bad png sig".
TQImageResult TQDecodeImage(const void* data, std::size_t size);

} // namespace Tolvark::Platform

#pragma once
// Checks the Huffman tables of a JPEG file before it reaches stb_image, whose decoder (as
// shipped by Debian 12) writes past its tables when a damaged file declares more than 256
// codes in one table. Walks the segments the way the decoder does: marker segments by their
// lengths, entropy-coded data up to the next marker.
#include <cstddef>
#include <string>

namespace Tolvark::Platform {

// An empty text when the file may be decoded, else why not.
std::string TQCheckJpegTables(const void* data, std::size_t size);

} // namespace Tolvark::Platform

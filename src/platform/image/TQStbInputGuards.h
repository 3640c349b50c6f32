#pragma once
// Inputs that the stb_image shipped by Debian 12 mishandles, caught before they reach it.
#include <cstddef>
#include <string>

namespace Tolvark::Platform {

// A damaged JPEG that declares more than 256 codes in one Huffman table makes the decoder
// write past its tables. Walks the segments the way the decoder does (marker segments by
// their lengths, entropy-coded data up to the next marker) and answers an empty text when
// the file may be decoded, else why not.
std::string TQCheckJpegTables(const void* data, std::size_t size);

// A PNG whose image data starts with an empty IDAT chunk makes the decoder copy zero bytes
// to a null pointer. True when the file has empty IDAT chunks, with `cleaned` holding a copy
// without them (they carry nothing).
bool TQDropEmptyPngData(const void* data, std::size_t size, std::string& cleaned);

// A PNG chunk that declares more data than the file holds makes the decoder reserve the
// declared length (up to 2 GB) before it finds the data missing. Answers an empty text when
// every chunk up to the end chunk fits in the file, else why the file is refused.
std::string TQCheckPngChunkLengths(const void* data, std::size_t size);

} // namespace Tolvark::Platform

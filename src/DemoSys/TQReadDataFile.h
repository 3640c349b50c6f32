#pragma once
// A whole data file copied out of the data-file opener.
#include <cstdint>
#include <string>
#include <vector>

namespace Tolvark::DemoSys {

// Copies the bytes of the data file `name` and closes it at once: the opener serves one file
// at a time, and readers open others (textures, includes) while they work on these bytes.
// False, with `bytes` empty, when the file could not be opened; what opening throws is passed
// on after the file is closed.
bool TQReadDataFile(const std::string& name, std::vector<std::uint8_t>& bytes);

} // namespace Tolvark::DemoSys

#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tolvark::Tools {

// The program's bytes without its symbols and debug information (the dynamic symbols it
// needs to run stay), made by the toolchain's strip on a temporary copy; the program itself
// is left as it is. Nothing, with the reason in *error, when strip is missing or fails.
std::optional<std::vector<std::uint8_t>> TQStripCopy(const std::filesystem::path& program,
                                                     std::string* error);

} // namespace Tolvark::Tools

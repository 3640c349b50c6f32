#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace Tolvark::Tools {

// The archive tool's commands (create, list, extract, test, demo); args exclude the program name.
// Returns the process exit status: 0 done, 1 a file or member failed, 2 bad usage.
int TQPackMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Tolvark::Tools

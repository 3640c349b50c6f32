#pragma once
// Runs the built player as a child process in the current directory.
#include <string>
#include <vector>

namespace pallomir::test {

struct PlayerResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string PlayerPath();
PlayerResult RunPlayer(const std::vector<std::string>& args, const std::string& program = PlayerPath());

} // namespace pallomir::test

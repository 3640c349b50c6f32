#pragma once
// What a log file says beyond the time-stamped lines that open and close it.
#include <string>

namespace pallomir::test {

inline std::string Complaints(const std::string& log)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find('\n', pos);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("***", 0) != 0 && line != "\r" && !line.empty()) out += line + "\n";
    }
    return out;
}

} // namespace pallomir::test

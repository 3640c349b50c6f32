#pragma once
// Effect files compare keywords, state names, values and semantics without regard to letter
// case, in ASCII.
#include <algorithm>
#include <cctype>
#include <string>

namespace pallomir::fx {

inline std::string ToLowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string ToUpperAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace pallomir::fx

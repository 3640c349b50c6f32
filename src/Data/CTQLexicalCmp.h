#pragma once
#include <cstring>

namespace Tolvark::Data {

// Orders NUL-terminated texts byte by byte (the keys of the singleton registry and the
// instance counter are type names, which compare exactly).
struct CTQLexicalCmp {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

} // namespace Tolvark::Data

#pragma once
// The numbers d taken by complexes named "Complex %d" (letter case aside), and the smallest
// one that is free: a new complex is named after it, so finding it must not cost a walk over
// every complex of a large demo.
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_map>

namespace Tolvark::DemoSys {

class CTQComplexNumbers {
public:
    // The d of a name that reads exactly as "Complex %d" writes it (letter case aside), or
    // -1 for any other name.
    static std::int64_t NumberOf(std::string_view name);

    // A complex of that name appeared or went away (or changed its name from or to it).
    void Take(std::string_view name);
    void Release(std::string_view name);

    // The smallest d no complex bears.
    std::int64_t SmallestFree() const;

private:
    std::unordered_map<std::int64_t, unsigned> m_counts;
    // Every free number below m_limit; numbers at and above it are free unless counted.
    // Extended by the lookups as far as they needed to look.
    mutable std::set<std::int64_t> m_free;
    mutable std::int64_t m_limit = 0;
};

} // namespace Tolvark::DemoSys

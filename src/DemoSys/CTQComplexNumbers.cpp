#include "DemoSys/CTQComplexNumbers.h"

#include <cctype>

namespace Tolvark::DemoSys {

namespace {
// "Complex %d" for the numbers a demo can reach; longer digit strings are other names.
constexpr std::size_t kMaxDigits = 9;
constexpr std::string_view kPrefix = "complex ";
} // namespace

std::int64_t CTQComplexNumbers::NumberOf(std::string_view name)
{
    if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + kMaxDigits) return -1;
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return -1;
    const std::string_view digits = name.substr(kPrefix.size());
    if (digits.size() > 1 && digits[0] == '0') return -1;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

void CTQComplexNumbers::Take(std::string_view name)
{
    const std::int64_t d = NumberOf(name);
    if (d < 0) return;
    if (m_counts[d]++ == 0 && d < m_limit) m_free.erase(d);
}

void CTQComplexNumbers::Release(std::string_view name)
{
    const std::int64_t d = NumberOf(name);
    if (d < 0) return;
    auto it = m_counts.find(d);
    if (it == m_counts.end()) return;
    if (--it->second > 0) return;
    m_counts.erase(it);
    if (d < m_limit) m_free.insert(d);
}

std::int64_t CTQComplexNumbers::SmallestFree() const
{
    // The limit only passes numbers that are taken, so it never runs ahead of the count
    // of complexes by more than one.
    while (m_free.empty()) {
        if (!m_counts.contains(m_limit)) m_free.insert(m_limit);
        ++m_limit;
    }
    return *m_free.begin();
}

} // namespace Tolvark::DemoSys

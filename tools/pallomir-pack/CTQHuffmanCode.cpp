/*
 * Turns symbol counts into canonical prefix codes. Build takes the code lengths from the depths of
 * a Huffman tree, halving the counts until the longest fits kMaxBits, then numbers the codes by
 * length and, within a length, by symbol. Write reads both tables, so Build has to run first.
 */
#include "CTQHuffmanCode.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace Tolvark::Tools {

std::vector<std::uint8_t> CTQHuffmanCode::Lengths(const std::vector<std::uint32_t>& counts)
{
    const std::size_t n = counts.size();
    std::vector<std::uint8_t> lengths(n, 0);
    // Nodes: leaves first, then the merged ones; parent links give each leaf its depth.
    std::vector<int> parent(2 * n, -1);
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (std::size_t i = 0; i < n; ++i)
        if (counts[i]) heap.push({counts[i], static_cast<int>(i)});
    if (heap.empty()) return lengths;
    if (heap.size() == 1) {
        // A lone symbol would sit at depth 0 and take no bits, so it gets one.
        lengths[static_cast<std::size_t>(heap.top().second)] = 1;
        return lengths;
    }
    // Merged nodes are numbered from n on; n leaves need at most n - 1 merges, so 2n parent
    // entries are enough.
    int next = static_cast<int>(n);
    while (heap.size() > 1) {
        const Item a = heap.top();
        heap.pop();
        const Item b = heap.top();
        heap.pop();
        parent[static_cast<std::size_t>(a.second)] = parent[static_cast<std::size_t>(b.second)] = next;
        heap.push({a.first + b.first, next++});
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!counts[i]) continue;
        unsigned depth = 0;
        for (int p = parent[i]; p != -1; p = parent[static_cast<std::size_t>(p)])
            ++depth;
        lengths[i] = static_cast<std::uint8_t>(std::min<unsigned>(depth, 255));
    }
    return lengths;
}

void CTQHuffmanCode::Build(const std::vector<std::uint32_t>& counts)
{
    std::vector<std::uint32_t> scaled(counts);
    for (;;) {
        m_lengths = Lengths(scaled);
        if (*std::max_element(m_lengths.begin(), m_lengths.end()) <= kMaxBits) break;
        // Flatter counts give a shallower tree; used symbols keep a count of at least one.
        for (auto& c : scaled)
            if (c) c = std::max<std::uint32_t>(1, c >> 1);
    }
    std::vector<std::uint32_t> perLength(kMaxBits + 1, 0);
    for (auto len : m_lengths)
        ++perLength[len];
    // Unused symbols have length 0 and must not shift the first code.
    perLength[0] = 0;
    std::vector<std::uint32_t> nextCode(kMaxBits + 1, 0);
    std::uint32_t code = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        // Lengths 1, 2, 2 give first codes 0 and (0 + 1) << 1 = 2, so the symbols get 0, 10 and
        // 11.
        code = (code + perLength[len - 1]) << 1;
        nextCode[len] = code;
    }
    m_codes.assign(m_lengths.size(), 0);
    for (std::size_t i = 0; i < m_lengths.size(); ++i)
        if (m_lengths[i]) m_codes[i] = nextCode[m_lengths[i]]++;
}

} // namespace Tolvark::Tools

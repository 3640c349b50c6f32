/*
 * Packs a member's bytes into a bit stream of LZ77 tokens under Huffman codes. Encode appends the
 * member to the history, FindTokens turns the new part into literals and matches, and WriteBlock
 * codes them in groups, each headed by the code lengths from WriteTables. Hash heads and chain
 * links hold absolute positions in the history, so in a solid run matches reach back into earlier
 * members. History, chains and current codes live on between calls, so solid members must be
 * encoded in archive order.
 */
#include "CTQRar20Encoder.h"

#include "IO/rar/TQRarFormat.h"

#include <algorithm>

namespace Tolvark::Tools {

namespace {

using namespace Tolvark::IO::Rar;

constexpr unsigned kHashBits = 16;
constexpr std::size_t kChainSize = 1u << 18; // a power of two above kMaxDistance
// Caps the candidates tried at one position, so data full of equal three-byte starts does not make
// the search quadratic.
constexpr unsigned kMaxChain = 48;
constexpr std::size_t kBlockTokens = 1u << 16;
constexpr unsigned kMinMatch = 3;
constexpr std::size_t kTailPadding = 3;

// Picks the last slot before the first base above value; the caller sends value minus that base as
// extra bits. Relies on the bases rising.
unsigned LengthSlot(std::uint32_t value)
{
    unsigned slot = 0;
    while (slot + 1 < kSlots20.lenBase.size() && kSlots20.lenBase[slot + 1] <= value)
        ++slot;
    return slot;
}

unsigned DistanceSlot(std::uint32_t value)
{
    unsigned slot = 0;
    while (slot + 1 < kSlots20.distBase.size() && kSlots20.distBase[slot + 1] <= value)
        ++slot;
    return slot;
}

// The decoder adds to the coded length for far matches, so those must be longer to begin with.
unsigned LengthBonus(std::uint32_t distance)
{
    // Distances stop at 0x3FFFF here, so the second term stays 0. At distance 0x2000 the bonus is
    // 1: the shortest match is 4 bytes and is coded as 0.
    return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}

unsigned Hash(const std::uint8_t* p)
{
    const std::uint32_t v = p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    // The top 16 bits of the product index m_head, which has 1 << kHashBits entries.
    return (v * 2654435761u) >> (32 - kHashBits);
}

} // namespace

void CTQRar20Encoder::Insert(std::size_t pos)
{
    // A hash takes three bytes, so the last two positions of the history stay out until more data
    // follows.
    if (pos + kMinMatch > m_history.size()) return;
    const unsigned h = Hash(&m_history[pos]);
    // The slot overwritten belonged to pos - kChainSize, which is already beyond kMaxDistance. A
    // position must go in only once, or it could become its own predecessor.
    m_prev[pos & (kChainSize - 1)] = m_head[h];
    m_head[h] = static_cast<std::int64_t>(pos);
}

void CTQRar20Encoder::FindTokens(std::size_t begin, std::size_t end, std::vector<Token>& tokens)
{
    const std::uint8_t* h = m_history.data();
    std::size_t pos = begin;
    while (pos < end) {
        std::size_t bestLen = 0;
        std::uint32_t bestDist = 0;
        if (pos + kMinMatch <= end) {
            const std::size_t maxLen = std::min<std::size_t>(end - pos, 255 + kMinMatch);
            std::int64_t cand = m_head[Hash(h + pos)];
            for (unsigned chain = 0; chain < kMaxChain && cand >= 0; ++chain) {
                const std::size_t c = static_cast<std::size_t>(cand);
                const std::size_t dist = pos - c;
                // Candidates run from newest to oldest, so the first one too far away ends the
                // search. This test must come before m_prev is read, as the slot of a distant
                // position may hold a newer one's link.
                if (dist == 0 || dist > kMaxDistance) break;
                std::size_t len = 0;
                // c + len may run past pos: in eight equal bytes the second position matches the
                // first at distance 1 for 7 bytes.
                while (len < maxLen && h[c + len] == h[pos + len])
                    ++len;
                const unsigned bonus = LengthBonus(static_cast<std::uint32_t>(dist));
                const std::size_t usable = std::min<std::size_t>(len, 255 + kMinMatch + bonus);
                // On equal length the earlier candidate stays, which is the nearer one.
                if (usable >= kMinMatch + bonus && usable > bestLen) {
                    bestLen = usable;
                    bestDist = static_cast<std::uint32_t>(dist);
                    if (len == maxLen) break;
                }
                cand = m_prev[c & (kChainSize - 1)];
            }
        }
        if (bestLen) {
            const std::uint32_t coded =
                static_cast<std::uint32_t>(bestLen) - kMinMatch - LengthBonus(bestDist);
            const unsigned slot = LengthSlot(coded);
            tokens.push_back({static_cast<std::uint16_t>(kFirstLengthSlot20 + slot),
                              static_cast<std::uint16_t>(coded - kSlots20.lenBase[slot]), bestDist});
            // Positions inside the match join the chains too, so later matches can start at them.
            for (std::size_t i = 0; i < bestLen; ++i)
                Insert(pos + i);
            pos += bestLen;
        } else {
            tokens.push_back({h[pos], 0, 0});
            Insert(pos);
            ++pos;
        }
    }
}

void CTQRar20Encoder::WriteTables(CTQBitWriter& out)
{
    // The kRC20 lengths at the end stay 0, as no token here uses that table.
    std::vector<std::uint8_t> lengths(kNC20 + kDC20 + kRC20, 0);
    std::copy(m_main.Lengths().begin(), m_main.Lengths().end(), lengths.begin());
    std::copy(m_dist.Lengths().begin(), m_dist.Lengths().end(), lengths.begin() + kNC20);

    // Run-length code the lengths: 0-15 as they are, 16 repeats the previous length 3-6
    // times, 17 and 18 give 3-10 and 11-138 zeros.
    struct Item {
        unsigned symbol, extra, bits;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < lengths.size();) {
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == lengths[i])
            ++run;
        // 140 zeros give symbol 18 with extra 127 for 138 of them, then two plain 0 items, since a
        // repeat needs at least three.
        if (lengths[i] == 0 && run >= 3) {
            const std::size_t n = std::min<std::size_t>(run, 138);
            if (n >= 11)
                items.push_back({18, static_cast<unsigned>(n - 11), 7});
            else
                items.push_back({17, static_cast<unsigned>(n - 3), 3});
            i += n;
            continue;
        }
        items.push_back({lengths[i], 0, 0});
        std::size_t left = run - 1;
        i += 1;
        // Eight 5s give a plain 5, a 16 with extra 3 for six more, and a last plain 5 from the
        // outer loop.
        while (lengths[i - 1] != 0 && left >= 3) {
            const std::size_t n = std::min<std::size_t>(left, 6);
            items.push_back({16, static_cast<unsigned>(n - 3), 2});
            i += n;
            left -= n;
        }
    }
    std::vector<std::uint32_t> counts(kBC20, 0);
    for (const auto& it : items)
        ++counts[it.symbol];
    CTQHuffmanCode pre;
    pre.Build(counts);

    out.Put(0, 2); // not audio; previous lengths not kept
    for (unsigned s = 0; s < kBC20; ++s)
        out.Put(pre.Lengths()[s], 4);
    for (const auto& it : items) {
        pre.Write(out, it.symbol);
        if (it.bits) out.Put(it.extra, it.bits);
    }
}

void CTQRar20Encoder::WriteBlock(CTQBitWriter& out, const std::vector<Token>& tokens, std::size_t from,
                                 std::size_t to)
{
    std::vector<std::uint32_t> mainCounts(kNC20, 0), distCounts(kDC20, 0);
    // The table switch always gets a code: the next block or the next solid member needs it.
    mainCounts[kTableSwitch20] = 1;
    for (std::size_t i = from; i < to; ++i) {
        ++mainCounts[tokens[i].symbol];
        // Distances are coded less one; the stored value 0 is free to mark a literal.
        if (tokens[i].distance) ++distCounts[DistanceSlot(tokens[i].distance - 1)];
    }
    // The switch goes out under the old codes, which the decoder still uses, so it must come
    // before Build replaces them. A fresh stream has no codes yet and starts straight with its
    // tables.
    if (m_haveTables) m_main.Write(out, kTableSwitch20);
    m_main.Build(mainCounts);
    m_dist.Build(distCounts);
    m_haveTables = true;
    WriteTables(out);

    for (std::size_t i = from; i < to; ++i) {
        const Token& t = tokens[i];
        m_main.Write(out, t.symbol);
        if (!t.distance) continue;
        const unsigned lenSlot = t.symbol - kFirstLengthSlot20;
        if (kSlots20.lenBits[lenSlot]) out.Put(t.lengthExtra, kSlots20.lenBits[lenSlot]);
        const std::uint32_t d = t.distance - 1;
        const unsigned slot = DistanceSlot(d);
        m_dist.Write(out, slot);
        if (kSlots20.distBits[slot]) out.Put(d - kSlots20.distBase[slot], kSlots20.distBits[slot]);
    }
}

std::vector<std::uint8_t> CTQRar20Encoder::Encode(const std::uint8_t* data, std::size_t size,
                                                  bool continueSolid)
{
    if (!continueSolid) {
        m_history.clear();
        m_haveTables = false;
    }
    if (m_head.empty()) {
        m_head.assign(std::size_t(1) << kHashBits, -1);
        m_prev.assign(kChainSize, -1);
    } else if (!continueSolid) {
        // m_prev may keep old links: a chain starts at m_head, and Insert rewrites a position's
        // link before the head can lead to it.
        std::fill(m_head.begin(), m_head.end(), -1);
    }
    const std::size_t begin = m_history.size();
    m_history.insert(m_history.end(), data, data + size);
    // The last positions of the previous member could not be hashed before this one arrived.
    for (std::size_t p = begin >= 2 ? begin - 2 : 0; p < begin; ++p)
        Insert(p);

    std::vector<Token> tokens;
    FindTokens(begin, m_history.size(), tokens);
    CTQBitWriter out;
    // Empty input yields no tokens, hence no block and no new tables.
    for (std::size_t from = 0; from < tokens.size(); from += kBlockTokens)
        WriteBlock(out, tokens, from, std::min(tokens.size(), from + kBlockTokens));
    std::vector<std::uint8_t> packed = out.Finish();
    // Some readers fetch whole words ahead of the bits they decode and fail at the end of a
    // solid stream; a few zero bytes satisfy them. Fewer than five, so no decoder takes them
    // for a table update that follows the data.
    packed.insert(packed.end(), kTailPadding, 0);
    return packed;
}

} // namespace Tolvark::Tools

/*
 * Decodes members packed by the 1.5 generation. Unpack loops over flag bits that choose between a
 * literal, a long match and a short match; HuffLiteral, LongLz and ShortLz each write to the
 * window and return how many bytes they made, which Unpack takes off the size still due. There are
 * no code tables in the data: running averages pick among fixed ones, and reordered lists
 * translate the decoded places into values. Each step changes the state the next one is read with,
 * so the order and rounding of these updates are part of the format.
 */
#include "IO/rar/CTQRarUnpack15.h"

namespace Tolvark::IO::Rar {

namespace {

// The method's fixed codes. Each limit is the first left-aligned 16-bit value past the codes
// of one more bit; the base table gives the first symbol of each code length.
constexpr std::uint32_t kDecL1[] = {0x8000, 0xa000, 0xc000, 0xd000, 0xe000, 0xea00,
                                    0xee00, 0xf000, 0xf200, 0xf200, 0xffff};
// Indexed by code length, so entries below a code's start length are never read.
constexpr std::uint32_t kPosL1[] = {0, 0, 0, 2, 3, 5, 7, 11, 16, 20, 24, 32, 32};
constexpr std::uint32_t kDecL2[] = {0xa000, 0xc000, 0xd000, 0xe000, 0xea00,
                                    0xee00, 0xf000, 0xf200, 0xf240, 0xffff};
constexpr std::uint32_t kPosL2[] = {0, 0, 0, 0, 5, 7, 9, 13, 18, 22, 26, 34, 36};
constexpr std::uint32_t kDecHf0[] = {0x8000, 0xc000, 0xe000, 0xf200, 0xf200, 0xf200, 0xf200, 0xf200, 0xffff};
constexpr std::uint32_t kPosHf0[] = {0, 0, 0, 0, 0, 8, 16, 24, 33, 33, 33, 33, 33};
constexpr std::uint32_t kDecHf1[] = {0x2000, 0xc000, 0xe000, 0xf000, 0xf200, 0xf200, 0xf7e0, 0xffff};
constexpr std::uint32_t kPosHf1[] = {0, 0, 0, 0, 0, 0, 4, 44, 60, 76, 80, 80, 127};
constexpr std::uint32_t kDecHf2[] = {0x1000, 0x2400, 0x8000, 0xc000, 0xfa00, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t kPosHf2[] = {0, 0, 0, 0, 0, 0, 2, 7, 53, 117, 233, 0, 0};
constexpr std::uint32_t kDecHf3[] = {0x800, 0x2400, 0xee00, 0xfe80, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t kPosHf3[] = {0, 0, 0, 0, 0, 0, 0, 2, 16, 218, 251, 0, 0};
constexpr std::uint32_t kDecHf4[] = {0xff00, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t kPosHf4[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};

// Short matches: a prefix code on the next byte of input; entry 15 (length 0) always matches.
constexpr std::uint32_t kShortLen1[16] = {1, 3, 4, 4, 5, 6, 7, 8, 8, 4, 4, 5, 6, 6, 4, 0};
constexpr std::uint32_t kShortXor1[16] = {0,    0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe,
                                          0xff, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};
constexpr std::uint32_t kShortLen2[16] = {2, 3, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6, 4, 0};
constexpr std::uint32_t kShortXor2[16] = {0,    0x40, 0x60, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8,
                                          0xfc, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};

} // namespace

// The caller passes the bits it has peeked but not consumed. With kL1 and 0x9000, the first limit
// 0x8000 is passed and the length goes from 2 to 3; three bits are consumed and the result is
// ((0x9000 - 0x8000) >> 13) + kPosL1[3] = 0 + 2 = 2.
unsigned CTQRarUnpack15::DecodeNum(CTQRarBitInput& in, std::uint32_t bits, const Code& code)
{
    bits &= 0xFFF0;
    unsigned start = code.start;
    unsigned i = 0;
    // Every table ends with 0xffff, above any masked value, so the walk stops in bounds.
    while (code.limits[i] <= bits) {
        ++i;
        ++start;
    }
    in.AddBits(start);
    return ((bits - (i ? code.limits[i - 1] : 0)) >> (16 - start)) + code.base[start];
}

// A list entry has its value in the high byte and a use count in the low one; place[c] is the slot
// an entry with count c swaps into when it is used again. This restarts the counts in groups of
// 32: the front slots get 7, the last ones 0. So place[6] is 32 and place[0] is 224, the start of
// each group, while place[7] stays 0.
void CTQRarUnpack15::Rebalance(std::array<std::uint16_t, 256>& set, std::array<std::uint8_t, 256>& place)
{
    unsigned k = 0;
    for (int group = 7; group >= 0; --group)
        for (int j = 0; j < 32; ++j, ++k)
            set[k] = static_cast<std::uint16_t>((set[k] & ~0xFFu) | unsigned(group));
    place.fill(0);
    for (int group = 6; group >= 0; --group)
        place[group] = static_cast<std::uint8_t>((7 - group) * 32);
}

// m_chSetA holds bare values without a count, as ShortLz reorders it by single steps. m_chSetC
// starts with negated values: slot 1 holds 0xFF, slot 2 holds 0xFE.
void CTQRarUnpack15::InitLists()
{
    for (unsigned i = 0; i < 256; ++i) {
        m_chSet[i] = m_chSetB[i] = static_cast<std::uint16_t>(i << 8);
        m_chSetA[i] = static_cast<std::uint16_t>(i);
        m_chSetC[i] = static_cast<std::uint16_t>(((~i + 1) & 0xFF) << 8);
    }
    m_place.fill(0);
    m_placeB.fill(0);
    m_placeC.fill(0);
    // This list alone starts in groups; the other counted lists begin with every count at 0.
    Rebalance(m_chSetB, m_placeB);
}

// These values decide how the first codes are read: m_avrPlc at 0x3500 selects kHf1 for the first
// literal, and equal m_nhfb and m_nlzb make a set flag mean a literal.
void CTQRarUnpack15::ResetStatistics()
{
    m_oldDist.fill(0);
    m_oldDistPtr = 0;
    m_lastDist = m_lastLength = 0;
    m_avrPlcB = m_avrLn1 = m_avrLn2 = m_avrLn3 = m_numHuf = m_buf60 = 0;
    m_avrPlc = 0x3500;
    m_maxDist3 = 0x2001;
    m_nhfb = m_nlzb = 0x80;
}

void CTQRarUnpack15::ReadFlags(CTQRarBitInput& in)
{
    static constexpr Code kHf2{5, kDecHf2, kPosHf2};
    const unsigned place = DecodeNum(in, in.GetBits(), kHf2);
    // The top code of kHf2 yields 233 + 23 = 256, one past the list; the flag buffer then stays as
    // it is.
    if (place >= m_chSetC.size()) return;
    std::uint32_t flags;
    std::uint32_t newPlace;
    for (;;) {
        flags = m_chSetC[place];
        m_flagBuf = flags >> 8;
        // The old count picks the slot to swap with, then both the count and that slot move up by
        // one.
        newPlace = m_placeC[flags++ & 0xFF]++;
        // A count that wraps from 0xFF to 0 has carried into the value byte, so the list is
        // regrouped and the entry read again.
        if ((flags & 0xFF) != 0) break;
        Rebalance(m_chSetC, m_placeC);
    }
    m_chSetC[place] = m_chSetC[newPlace];
    m_chSetC[newPlace] = static_cast<std::uint16_t>(flags);
}

std::uint32_t CTQRarUnpack15::CopyMatch(CTQRarWindow& window, std::uint32_t distance, std::uint32_t length)
{
    window.Copy(distance, length);
    return length;
}

// Records the match in the ring of four distances as well as in the last pair. Callers that must
// leave the ring alone use CopyMatch directly.
std::uint32_t CTQRarUnpack15::Remember(CTQRarWindow& window, std::uint32_t distance, std::uint32_t length)
{
    m_oldDist[m_oldDistPtr++] = distance;
    m_oldDistPtr &= 3;
    m_lastLength = length;
    m_lastDist = distance;
    return CopyMatch(window, distance, length);
}

std::uint32_t CTQRarUnpack15::ShortLz(CTQRarBitInput& in, CTQRarWindow& window)
{
    static constexpr Code kL1{2, kDecL1, kPosL1};
    static constexpr Code kL2{3, kDecL2, kPosL2};
    static constexpr Code kHf2{5, kDecHf2, kPosHf2};
    m_numHuf = 0;
    std::uint32_t bits = in.GetBits();
    // After two repeat codes a single bit comes first: 1 repeats the last match once more and
    // leaves the count at 2, 0 goes on to an ordinary code.
    if (m_lCount == 2) {
        in.AddBits(1);
        if (bits >= 0x8000) return CopyMatch(window, m_lastDist, m_lastLength);
        bits <<= 1;
        m_lCount = 0;
    }
    bits >>= 8;

    const bool firstTable = m_avrLn1 < 37;
    const std::uint32_t* lens = firstTable ? kShortLen1 : kShortLen2;
    const std::uint32_t* xors = firstTable ? kShortXor1 : kShortXor2;
    const unsigned buf60Slot = firstTable ? 1 : 3;
    unsigned length = 0;
    std::uint32_t codeLen = 0;
    for (;; ++length) {
        // One slot of each table has a length of 3 or 4 bits that the stream itself switches
        // through m_buf60.
        codeLen = length == buf60Slot ? m_buf60 + 3 : lens[length];
        // Compares just the top codeLen bits. In the first table with m_buf60 at 0, byte 0xA5
        // fails entry 0 on its top bit and matches entry 1, as 0xA5 ^ 0xA0 = 0x05 has its top
        // three bits clear.
        if (((bits ^ xors[length]) & (~(0xFFu >> codeLen)) & 0xFF) == 0) break;
    }
    in.AddBits(codeLen);

    // Codes 0 to 8 are new matches, 9 repeats the last one, 10 to 13 reuse a remembered distance
    // and 14 is a far match.
    if (length >= 9) {
        if (length == 9) {
            ++m_lCount;
            return CopyMatch(window, m_lastDist, m_lastLength);
        }
        if (length == 14) {
            m_lCount = 0;
            const std::uint32_t len = DecodeNum(in, in.GetBits(), kL2) + 5;
            // Fifteen bits with the top bit set on: distances from 0x8000 to 0xFFFF. They become
            // the last match but do not enter the ring.
            const std::uint32_t distance = (in.GetBits() >> 1) | 0x8000;
            in.AddBits(15);
            m_lastLength = len;
            m_lastDist = distance;
            return CopyMatch(window, distance, len);
        }
        m_lCount = 0;
        const unsigned saved = length;
        // m_oldDistPtr is the slot to be written next, so code 10 takes the newest distance and
        // code 13 the oldest.
        const std::uint32_t distance = m_oldDist[(m_oldDistPtr - (length - 9)) & 3];
        std::uint32_t len = DecodeNum(in, in.GetBits(), kL1) + 2;
        // This length with the newest distance is no match but a switch of the variable code
        // length; it produces no bytes.
        if (len == 0x101 && saved == 10) {
            m_buf60 ^= 1;
            return 0;
        }
        // Far distances imply longer matches: with m_maxDist3 at 0x2001, a distance of 0x3000 adds
        // 2 and one of 0x1000 adds 1.
        if (distance > 256) ++len;
        if (distance >= m_maxDist3) ++len;
        return Remember(window, distance, len);
    }

    m_lCount = 0;
    // A fading sum: 32 with a new length of 4 becomes 36, less 36 >> 4 = 2, so 34. Below 37 the
    // first short table is used.
    m_avrLn1 += length;
    m_avrLn1 -= m_avrLn1 >> 4;

    int place = static_cast<int>(DecodeNum(in, in.GetBits(), kHf2) & 0xFF);
    std::uint32_t distance = m_chSetA[place];
    // The used distance swaps with the one before it, so frequent ones drift to the front; slot 0
    // has nowhere to go.
    if (--place != -1) {
        m_chSetA[place + 1] = m_chSetA[place];
        m_chSetA[place] = static_cast<std::uint16_t>(distance);
    }
    // The list holds distances less one, so this gives 1 to 256; length codes 0 to 8 become 2 to
    // 10 bytes.
    return Remember(window, distance + 1, length + 2);
}

std::uint32_t CTQRarUnpack15::LongLz(CTQRarBitInput& in, CTQRarWindow& window)
{
    static constexpr Code kL1{2, kDecL1, kPosL1};
    static constexpr Code kL2{3, kDecL2, kPosL2};
    static constexpr Code kHf0{4, kDecHf0, kPosHf0};
    static constexpr Code kHf1{5, kDecHf1, kPosHf1};
    static constexpr Code kHf2{5, kDecHf2, kPosHf2};
    m_numHuf = 0;
    // m_nlzb and m_nhfb weigh matches against literals. From 0xF0 the sum passes 0xFF, so it falls
    // back to 0x90 and the other weight is halved, which lets recent steps count more.
    m_nlzb += 16;
    if (m_nlzb > 0xFF) {
        m_nlzb = 0x90;
        m_nhfb >>= 1;
    }
    // The choice of m_maxDist3 at the end needs the average from before this match.
    const std::uint32_t oldAvr2 = m_avrLn2;

    std::uint32_t bits = in.GetBits();
    std::uint32_t length;
    if (m_avrLn2 >= 122) {
        length = DecodeNum(in, bits, kL2);
    } else if (m_avrLn2 >= 64) {
        length = DecodeNum(in, bits, kL1);
    } else if (bits < 0x100) {
        // Eight leading zeros: all 16 bits are taken and the low eight are the length itself.
        length = bits;
        in.AddBits(16);
    } else {
        // Otherwise the length is the number of leading zeros: 0001 gives 3 and takes four bits. A
        // one bit is sure to come within the first eight.
        for (length = 0; ((bits << length) & 0x8000) == 0; ++length) {
        }
        in.AddBits(length + 1);
    }
    m_avrLn2 += length;
    m_avrLn2 -= m_avrLn2 >> 5;

    bits = in.GetBits();
    std::uint32_t place;
    if (m_avrPlcB > 0x28FF)
        place = DecodeNum(in, bits, kHf2);
    else if (m_avrPlcB > 0x6FF)
        place = DecodeNum(in, bits, kHf1);
    else
        place = DecodeNum(in, bits, kHf0);
    m_avrPlcB += place;
    m_avrPlcB -= m_avrPlcB >> 8;

    std::uint32_t distance;
    std::uint32_t newPlace;
    for (;;) {
        distance = m_chSetB[place & 0xFF];
        // Works as in ReadFlags: swap slot by old count, regroup when the count wraps.
        newPlace = m_placeB[distance++ & 0xFF]++;
        if (distance & 0xFF) break;
        Rebalance(m_chSetB, m_placeB);
    }
    m_chSetB[place & 0xFF] = m_chSetB[newPlace];
    m_chSetB[newPlace] = static_cast<std::uint16_t>(distance);

    // The list gives the high byte and the input seven bits below it: value 0x12 and next byte
    // 0x80 give 0x1280 >> 1 = 0x940. The eighth bit peeked is shifted out and stays in the input.
    distance = ((distance & 0xFF00) | (in.GetBits() >> 8)) >> 1;
    in.AddBits(7);

    const std::uint32_t oldAvr3 = m_avrLn3;
    if (length != 1 && length != 4) {
        if (length == 0 && distance <= m_maxDist3) {
            ++m_avrLn3;
            m_avrLn3 -= m_avrLn3 >> 8;
        } else if (m_avrLn3 > 0) {
            --m_avrLn3;
        }
    }
    // A coded length of 0 at distance 100 becomes 0 + 3 + 8 = 11 bytes. The limit must still be
    // the old one here, as it is replaced just below.
    length += 3;
    if (distance >= m_maxDist3) ++length;
    if (distance <= 256) length += 8;
    m_maxDist3 = (oldAvr3 > 0xB0 || (m_avrPlc >= 0x2A00 && oldAvr2 < 0x40)) ? 0x7F00 : 0x2001;
    return Remember(window, distance, length);
}

// Decodes a place in m_chSet and writes the byte found there. The smaller the average place, the
// more the chosen table favours the front of the list. In the literal run mode, where Unpack reads
// no flags, place 0 is an escape instead of a byte.
std::uint32_t CTQRarUnpack15::HuffLiteral(CTQRarBitInput& in, CTQRarWindow& window)
{
    static constexpr Code kHf0{4, kDecHf0, kPosHf0};
    static constexpr Code kHf1{5, kDecHf1, kPosHf1};
    static constexpr Code kHf2{5, kDecHf2, kPosHf2};
    static constexpr Code kHf3{6, kDecHf3, kPosHf3};
    static constexpr Code kHf4{8, kDecHf4, kPosHf4};
    std::uint32_t bits = in.GetBits();
    int place;
    if (m_avrPlc > 0x75FF)
        place = static_cast<int>(DecodeNum(in, bits, kHf4));
    else if (m_avrPlc > 0x5DFF)
        place = static_cast<int>(DecodeNum(in, bits, kHf3));
    else if (m_avrPlc > 0x35FF)
        place = static_cast<int>(DecodeNum(in, bits, kHf2));
    else if (m_avrPlc > 0x0DFF)
        place = static_cast<int>(DecodeNum(in, bits, kHf1));
    else
        place = static_cast<int>(DecodeNum(in, bits, kHf0));
    // The top codes of some tables yield 256, which becomes 0 here.
    place &= 0xFF;

    if (m_stMode) {
        // A true place 0 has bits below 0x1000 in each of the tables, so larger bits mean that 256
        // was masked to 0. It is restored, as places are one higher in this mode, and ends up as
        // 255.
        if (place == 0 && bits > 0xFFF) place = 0x100;
        if (--place == -1) {
            bits = in.GetBits();
            in.AddBits(1);
            // After the escape a 1 ends the run mode without output; a 0 starts a match of 3 or 4
            // bytes, chosen by the following bit.
            if (bits & 0x8000) {
                m_numHuf = 0;
                m_stMode = false;
                return 0;
            }
            const std::uint32_t length = (bits & 0x4000) ? 4 : 3;
            in.AddBits(1);
            std::uint32_t distance = DecodeNum(in, in.GetBits(), kHf2);
            distance = (distance << 5) | (in.GetBits() >> 11);
            in.AddBits(5);
            // This match leaves both the ring and the last distance and length unchanged.
            return CopyMatch(window, distance, length);
        }
    } else if (m_numHuf++ >= 16 && m_flagsCnt == 0) {
        // Entered once at least 16 literals have come without a match or an escape in between and
        // the current flags are used up. The present literal is still decoded the normal way.
        m_stMode = true;
    }
    m_avrPlc += static_cast<std::uint32_t>(place);
    m_avrPlc -= m_avrPlc >> 8;
    m_nhfb += 16;
    if (m_nhfb > 0xFF) {
        m_nhfb = 0x90;
        m_nlzb >>= 1;
    }

    // Written before the list is reordered, as the slot will hold another entry afterwards.
    window.Put(static_cast<std::uint8_t>(m_chSet[place] >> 8));

    std::uint32_t cur;
    std::uint32_t newPlace;
    for (;;) {
        cur = m_chSet[place];
        newPlace = m_place[cur++ & 0xFF]++;
        // This list regroups once a count passes 0xA1, well before it could wrap into the value
        // byte.
        if ((cur & 0xFF) > 0xA1)
            Rebalance(m_chSet, m_place);
        else
            break;
    }
    m_chSet[place] = m_chSet[newPlace];
    m_chSet[newPlace] = static_cast<std::uint16_t>(cur);
    return 1;
}

bool CTQRarUnpack15::Unpack(CTQRarBitInput& in, CTQRarWindow& window, std::uint64_t unpackedSize, bool solid)
{
    // A solid member keeps the lists, averages and last distances; the flags and the run mode
    // below start anew for every member.
    if (!solid) {
        ResetStatistics();
        InitLists();
        window.Restart();
    }
    m_flagsCnt = 0;
    m_flagBuf = 0;
    m_stMode = false;
    m_lCount = 0;

    // One less than the size, so the loop runs until all bytes are made: size 5 starts at 4 and
    // ends at -1. It is signed because a last match may overshoot.
    std::int64_t left = static_cast<std::int64_t>(unpackedSize) - 1;
    if (left >= 0) {
        ReadFlags(in);
        m_flagsCnt = 8;
    }
    while (left >= 0) {
        // Some steps produce no bytes, so the size still due cannot end the loop by itself once
        // the input has run out.
        if (in.Overrun()) return false;
        if (window.NeedsFlush()) window.Flush();
        if (m_stMode) {
            left -= HuffLiteral(in, window);
            continue;
        }
        if (--m_flagsCnt < 0) {
            ReadFlags(in);
            // Seven and not eight, as the decrement above has already spent one flag of the new
            // byte.
            m_flagsCnt = 7;
        }
        // A flag of 1 stands for the kind with the greater weight, literals on a tie; 01 is the
        // other kind and 00 a short match.
        const bool huffFirst = m_nlzb <= m_nhfb;
        if (m_flagBuf & 0x80) {
            m_flagBuf <<= 1;
            left -= huffFirst ? HuffLiteral(in, window) : LongLz(in, window);
            continue;
        }
        m_flagBuf <<= 1;
        // The second flag of a pair may be the first one of a fresh flag byte.
        if (--m_flagsCnt < 0) {
            ReadFlags(in);
            m_flagsCnt = 7;
        }
        if (m_flagBuf & 0x80) {
            m_flagBuf <<= 1;
            left -= huffFirst ? LongLz(in, window) : HuffLiteral(in, window);
        } else {
            m_flagBuf <<= 1;
            left -= ShortLz(in, window);
        }
    }
    // Hands on what has gathered in the window since the last flush in the loop.
    window.Flush();
    return true;
}

} // namespace Tolvark::IO::Rar

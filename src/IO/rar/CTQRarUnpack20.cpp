/*
 * Decodes members of a 2.0 stream into the window in bounded runs: Unpack flushes if needed,
 * starts a run for the current block kind, and repeats until the member's byte count is used up. A
 * run works on local copies of the reader and write position and hands them back when it ends. It
 * stops when its budget is spent, on damaged data, or after a table switch, since the new block
 * may be of the other kind. Tables, old distances, predictors and the current channel stay in the
 * object between runs.
 */
#include "IO/rar/CTQRarUnpack20.h"

#include <type_traits>

namespace Tolvark::IO::Rar {

void CTQRarUnpack20::Reset()
{
    m_oldLengths.fill(0);
    m_oldDist.fill(0);
    m_oldDistPtr = 0;
    m_lastDist = m_lastLength = 0;
    m_tablesRead = false;
    m_audioBlock = false;
    m_channels = 1;
    m_curChannel = 0;
    m_channelDelta = 0;
    m_predictors.fill(CTQRarAudioPredictor{});
    m_histories.fill(CTQRarAudioPredictor::History{});
}

// Takes the top `bits` of the 16 that GetBits shows, then moves past them; 16 is the most that a
// distance slot asks for.
[[gnu::always_inline]] inline std::uint32_t CTQRarUnpack20::ReadExtra(CTQRarBitInput& in, unsigned bits)
{
    if (!bits) return 0;
    const std::uint32_t v = in.GetBits() >> (16 - bits);
    in.AddBits(bits);
    return v;
}

// Fills m_lengths with tableSize code lengths that are themselves Huffman-coded, through a
// pre-table of 19 four-bit lengths sent first. Runs are cut at tableSize, so a long one cannot
// write past the table.
bool CTQRarUnpack20::ReadLengths(CTQRarBitInput& in, unsigned tableSize)
{
    std::array<std::uint8_t, kBC20> preLengths{};
    for (auto& len : preLengths) {
        len = static_cast<std::uint8_t>(in.GetBits() >> 12);
        in.AddBits(4);
    }
    if (!m_pre.Build(preLengths.data(), kBC20)) return false;

    unsigned i = 0;
    while (i < tableSize) {
        if (in.Overrun()) return false;
        const unsigned number = m_pre.Decode(in);
        if (number < 16) {
            // Values below 16 are differences from the previous table's length, modulo 16: 3 on an
            // old length of 14 gives 1.
            m_lengths[i] = static_cast<std::uint8_t>((number + m_oldLengths[i]) & 0xF);
            ++i;
        } else if (number == 16) {
            if (i == 0) return false;
            unsigned n = ReadExtra(in, 2) + 3;
            for (; n > 0 && i < tableSize; --n, ++i)
                m_lengths[i] = m_lengths[i - 1];
        } else {
            // Runs of zeros: code 17 covers 3 to 10 entries, code 18 covers 11 to 138.
            unsigned n = number == 17 ? ReadExtra(in, 3) + 3 : ReadExtra(in, 7) + 11;
            for (; n > 0 && i < tableSize; --n)
                m_lengths[i++] = 0;
        }
    }
    return true;
}

bool CTQRarUnpack20::ReadTables(CTQRarBitInput& in)
{
    const std::uint32_t bits = in.GetBits();
    // The top bit picks audio, the next keeps the old lengths as the base for the differences, and
    // audio blocks add two bits holding the channel count less one. Bits 1001 mean audio,
    // differences from zero and two channels.
    m_audioBlock = (bits & 0x8000) != 0;
    if (!(bits & 0x4000)) m_oldLengths.fill(0);
    in.AddBits(2);
    unsigned tableSize;
    if (m_audioBlock) {
        m_channels = ((bits >> 12) & 3) + 1;
        // The channel carries over from earlier audio blocks and may not exist in this one.
        if (m_curChannel >= m_channels) m_curChannel = 0;
        in.AddBits(2);
        tableSize = kMC20 * m_channels;
    } else {
        tableSize = kNC20 + kDC20 + kRC20;
    }
    if (!ReadLengths(in, tableSize)) return false;

    bool ok = true;
    if (m_audioBlock) {
        for (unsigned c = 0; c < m_channels; ++c)
            ok = ok && m_audio[c].Build(&m_lengths[c * kMC20], kMC20);
    } else {
        ok = m_main.Build(&m_lengths[0], kNC20) && m_dist.Build(&m_lengths[kNC20], kDC20) &&
             m_rep.Build(&m_lengths[kNC20 + kDC20], kRC20);
    }
    m_oldLengths = m_lengths;
    m_tablesRead = ok;
    return ok;
}

// An encoder may put the next member's tables right after this member's data.
void CTQRarUnpack20::ReadLastTables(CTQRarBitInput& in)
{
    if (in.BytesLeft() < 5) return;
    if (m_audioBlock) {
        // A solid member reads no tables at its start once some are loaded, so ones placed here
        // must be taken now or the next member would decode with the old ones.
        if (m_audio[m_curChannel].Decode(in) == 256) ReadTables(in);
    } else if (m_main.Decode(in) == kTableSwitch20) {
        ReadTables(in);
    }
}

// Inlined on purpose: a call would take the loop's reader out of its registers.
[[gnu::always_inline]] inline std::uint32_t CTQRarUnpack20::DecodeMatch(CTQRarBitInput& in, unsigned number)
{
    const auto& s = kSlots20;
    if (number >= kFirstLengthSlot20) {
        // Symbol 280 is length slot 10, base 12 with one extra bit, so length 15 or 16. Distance
        // slot 10, base 32 with four extra bits, gives 33 to 48. Reaching 0x2000 and then 0x40000
        // each adds one to the length.
        number -= kFirstLengthSlot20;
        if (number >= s.lenBase.size()) return 0;
        std::uint32_t length = s.lenBase[number] + 3 + ReadExtra(in, s.lenBits[number]);
        const unsigned slot = m_dist.Decode(in);
        if (slot >= s.distBase.size()) return 0;
        const std::uint32_t distance = s.distBase[slot] + 1 + ReadExtra(in, s.distBits[slot]);
        if (distance >= 0x2000) {
            ++length;
            if (distance >= 0x40000) ++length;
        }
        return Remember(length, distance);
    }
    if (number == 256) return Remember(m_lastLength, m_lastDist);
    if (number < 261) {
        // Symbols 257 to 260 reach one to four distances back. m_oldDistPtr is the next place to
        // write, so subtracting 1 gives the latest, and the mask wraps the index.
        const std::uint32_t distance = m_oldDist[(m_oldDistPtr - (number - 256)) & 3];
        const unsigned slot = m_rep.Decode(in);
        if (slot >= s.lenBase.size()) return 0;
        std::uint32_t length = s.lenBase[slot] + 2 + ReadExtra(in, s.lenBits[slot]);
        if (distance >= 0x101) {
            ++length;
            if (distance >= 0x2000) {
                ++length;
                if (distance >= 0x40000) ++length;
            }
        }
        return Remember(length, distance);
    }
    // Symbols 261 to 268 are two-byte matches at short distances: 263 has base 8 and three extra
    // bits, so 9 to 16.
    number -= 261;
    const std::uint32_t distance = s.shortBase[number] + 1 + ReadExtra(in, s.shortBits[number]);
    return Remember(2, distance);
}

[[gnu::always_inline]] inline std::uint32_t CTQRarUnpack20::Remember(std::uint32_t length,
                                                                     std::uint32_t distance)
{
    // The ring of four takes repeated distances as well, so later repeat codes count them too.
    // DecodeLz copies from m_lastDist, so it must be set by the time the length is returned.
    m_lastDist = m_oldDist[m_oldDistPtr++ & 3] = distance;
    m_lastLength = length;
    // A repeat of nothing copies nothing; the caller must still count it as a step.
    return length ? length : kNoBytes;
}

[[gnu::always_inline]] inline bool CTQRarUnpack20::SwitchTables(CTQRarBitInput& bits)
{
    // On a copy: the loops' own reader never has its address taken, so it stays in registers.
    CTQRarBitInput tables = bits;
    const bool ok = ReadTables(tables);
    bits = tables;
    return ok;
}

// The bytes a run may produce before it must stop: the member's remaining bytes, or what
// fits before the window wants flushing. A step may go past it by one match.
std::uint32_t CTQRarUnpack20::Budget(std::int64_t left, const CTQRarWindow& window)
{
    // Unpack flushes whenever Room() is below the margin of 270, so this is at least 1. Spending
    // exactly this much leaves Room() at 269, which brings on the next flush. The last step still
    // starts with at least 270 bytes free, and the longest match is 224 + 31 + 3 + 2 = 260.
    const std::uint32_t room = window.Room() - CTQRarWindow::kFlushMargin + 1;
    return left < room ? static_cast<std::uint32_t>(left) + 1 : room;
}

CTQRarUnpack20::Step CTQRarUnpack20::DecodeLz(CTQRarBitInput& in, CTQRarWindow& window, std::int64_t& left)
{
    CTQRarBitInput bits = in;
    CTQRarWindow::Cursor out(window);
    const std::uint32_t budget = Budget(left, window);
    std::uint32_t produced = 0;
    Step step = Step::Continue;
    while (produced < budget) {
        if (bits.Overrun()) {
            step = Step::Fail;
            break;
        }
        const unsigned number = m_main.Decode(bits);
        if (number < 256) {
            out.Put(static_cast<std::uint8_t>(number));
            ++produced;
            continue;
        }
        if (number == kTableSwitch20) {
            step = SwitchTables(bits) ? Step::Continue : Step::Fail;
            break;
        }
        const std::uint32_t length = DecodeMatch(bits, number);
        if (length == 0) {
            step = Step::Fail;
            break;
        }
        if (length != kNoBytes) {
            out.Copy(m_lastDist, length);
            produced += length;
        }
    }
    left -= produced;
    in = bits;
    out.Release(window);
    return step;
}

namespace {

// Calls sample(C) for each channel C from First to Channels - 1 while it returns true.
template <unsigned First, unsigned Channels, typename Sample>
[[gnu::always_inline]] inline bool EachChannel(Sample& sample)
{
    if constexpr (First == Channels) {
        return true;
    } else {
        return sample(std::integral_constant<unsigned, First>{}) && EachChannel<First + 1, Channels>(sample);
    }
}

// The rest of a frame that the run before ended in, from channel `from` on.
template <unsigned Channels, typename Sample>
[[gnu::always_inline]] inline bool FinishFrame(unsigned from, Sample& sample)
{
    if constexpr (Channels > 1)
        if (from == 1) return EachChannel<1, Channels>(sample);
    if constexpr (Channels > 2)
        if (from == 2) return EachChannel<2, Channels>(sample);
    if constexpr (Channels > 3)
        if (from == 3) return EachChannel<3, Channels>(sample);
    return true;
}

} // namespace

template <unsigned Channels>
CTQRarUnpack20::Step CTQRarUnpack20::DecodeAudioChannels(CTQRarBitInput& in, CTQRarWindow& window,
                                                         std::int64_t& left)
{
    CTQRarBitInput bits = in;
    CTQRarWindow::Cursor out(window);
    const std::uint32_t budget = Budget(left, window);
    std::uint32_t produced = 0;
    unsigned channel = m_curChannel;
    int channelDelta = m_channelDelta;
    std::array<CTQRarAudioPredictor, Channels> predictors;
    for (unsigned c = 0; c < Channels; ++c)
        predictors[c] = m_predictors[c];
    Step step = Step::Continue;
    // One sample of channel C; false when the run ends before it, with channel at C.
    auto sample = [&](auto c) [[gnu::always_inline]] {
        constexpr unsigned C = decltype(c)::value;
        channel = C;
        if (produced == budget) return false;
        if (bits.Overrun()) {
            step = Step::Fail;
            return false;
        }
        const unsigned number = m_audio[C].Decode(bits);
        if (number == 256) {
            // ReadTables checks m_curChannel against the new channel count and may set it to 0, so
            // it must see the channel reached here, and its result is taken back below.
            m_curChannel = C;
            step = SwitchTables(bits) ? Step::Continue : Step::Fail;
            channel = m_curChannel;
            return false;
        }
        out.Put(predictors[C].Decode(static_cast<std::uint8_t>(number), channelDelta, m_histories[C]));
        ++produced;
        return true;
    };
    // The run before may have stopped in mid-frame: with four channels and channel at 2, this
    // decodes 2 and 3 first, so that whole frames can then start at 0.
    if (FinishFrame<Channels>(channel, sample))
        while (EachChannel<0, Channels>(sample)) {
        }
    // Only the predictors were copied; without this the next run would go on from stale ones.
    for (unsigned c = 0; c < Channels; ++c)
        m_predictors[c] = predictors[c];
    m_curChannel = channel;
    m_channelDelta = channelDelta;
    left -= produced;
    in = bits;
    out.Release(window);
    return step;
}

CTQRarUnpack20::Step CTQRarUnpack20::DecodeAudio(CTQRarBitInput& in, CTQRarWindow& window, std::int64_t& left)
{
    switch (m_channels) {
    case 1:
        return DecodeAudioChannels<1>(in, window, left);
    case 2:
        return DecodeAudioChannels<2>(in, window, left);
    case 3:
        return DecodeAudioChannels<3>(in, window, left);
    default:
        return DecodeAudioChannels<4>(in, window, left);
    }
}

bool CTQRarUnpack20::Unpack(CTQRarBitInput& in, CTQRarWindow& window, std::uint64_t unpackedSize, bool solid)
{
    if (!solid) {
        Reset();
        window.Restart();
    }
    if ((!solid || !m_tablesRead) && !ReadTables(in)) return false;

    // Counts down to below zero, as the method's matches may run past the member's end.
    std::int64_t left = static_cast<std::int64_t>(unpackedSize) - 1;
    // left starts at the size less one, so an empty member skips the loop.
    while (left >= 0) {
        if (in.Overrun()) return false;
        if (window.NeedsFlush()) window.Flush();
        // Each run goes on until the window wants flushing, the block ends or the member does.
        const Step step = m_audioBlock ? DecodeAudio(in, window, left) : DecodeLz(in, window, left);
        if (step == Step::Fail) return false;
    }
    ReadLastTables(in);
    // The loop flushes only when room is short, so the member's tail is still waiting in the
    // window here.
    window.Flush();
    return true;
}

} // namespace Tolvark::IO::Rar

#include "IO/rar/CTQRarUnpack20.h"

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
}

std::uint32_t CTQRarUnpack20::ReadExtra(CTQRarBitInput& in, unsigned bits)
{
    if (!bits) return 0;
    const std::uint32_t v = in.GetBits() >> (16 - bits);
    in.AddBits(bits);
    return v;
}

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
            m_lengths[i] = static_cast<std::uint8_t>((number + m_oldLengths[i]) & 0xF);
            ++i;
        } else if (number == 16) {
            if (i == 0) return false;
            unsigned n = ReadExtra(in, 2) + 3;
            for (; n > 0 && i < tableSize; --n, ++i)
                m_lengths[i] = m_lengths[i - 1];
        } else {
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
    m_audioBlock = (bits & 0x8000) != 0;
    if (!(bits & 0x4000)) m_oldLengths.fill(0);
    in.AddBits(2);
    unsigned tableSize;
    if (m_audioBlock) {
        m_channels = ((bits >> 12) & 3) + 1;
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
        if (m_audio[m_curChannel].Decode(in) == 256) ReadTables(in);
    } else if (m_main.Decode(in) == kTableSwitch20) {
        ReadTables(in);
    }
}

std::int64_t CTQRarUnpack20::CopyMatch(CTQRarWindow& window, std::uint32_t length, std::uint32_t distance)
{
    m_lastDist = m_oldDist[m_oldDistPtr++ & 3] = distance;
    m_lastLength = length;
    window.Copy(distance, length);
    return length;
}

std::int64_t CTQRarUnpack20::DecodeLz(CTQRarBitInput& in, CTQRarWindow& window)
{
    const auto& s = kSlots20;
    unsigned number = m_main.Decode(in);
    if (number < 256) {
        window.Put(static_cast<std::uint8_t>(number));
        return 1;
    }
    if (number >= kFirstLengthSlot20) {
        number -= kFirstLengthSlot20;
        if (number >= s.lenBase.size()) return -1;
        std::uint32_t length = s.lenBase[number] + 3 + ReadExtra(in, s.lenBits[number]);
        const unsigned slot = m_dist.Decode(in);
        if (slot >= s.distBase.size()) return -1;
        const std::uint32_t distance = s.distBase[slot] + 1 + ReadExtra(in, s.distBits[slot]);
        if (distance >= 0x2000) {
            ++length;
            if (distance >= 0x40000) ++length;
        }
        return CopyMatch(window, length, distance);
    }
    if (number == kTableSwitch20) return ReadTables(in) ? 0 : -1;
    if (number == 256) return CopyMatch(window, m_lastLength, m_lastDist);
    if (number < 261) {
        const std::uint32_t distance = m_oldDist[(m_oldDistPtr - (number - 256)) & 3];
        const unsigned slot = m_rep.Decode(in);
        if (slot >= s.lenBase.size()) return -1;
        std::uint32_t length = s.lenBase[slot] + 2 + ReadExtra(in, s.lenBits[slot]);
        if (distance >= 0x101) {
            ++length;
            if (distance >= 0x2000) {
                ++length;
                if (distance >= 0x40000) ++length;
            }
        }
        return CopyMatch(window, length, distance);
    }
    number -= 261;
    const std::uint32_t distance = s.shortBase[number] + 1 + ReadExtra(in, s.shortBits[number]);
    return CopyMatch(window, 2, distance);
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
    while (left >= 0) {
        if (in.Overrun()) return false;
        if (window.NeedsFlush()) window.Flush();
        if (m_audioBlock) {
            const unsigned number = m_audio[m_curChannel].Decode(in);
            if (number == 256) {
                if (!ReadTables(in)) return false;
                continue;
            }
            window.Put(m_predictors[m_curChannel].Decode(static_cast<std::uint8_t>(number), m_channelDelta));
            if (++m_curChannel == m_channels) m_curChannel = 0;
            --left;
            continue;
        }
        const std::int64_t produced = DecodeLz(in, window);
        if (produced < 0) return false;
        left -= produced;
    }
    ReadLastTables(in);
    window.Flush();
    return true;
}

} // namespace Tolvark::IO::Rar

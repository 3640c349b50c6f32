#pragma once
#include "IO/rar/ITQRarSink.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tolvark::IO::Rar {

// The sliding window the decoders write into, and the member output it drains to. All
// positions are masked, so no value read from the archive can reach outside the window; the
// output never grows past the member's unpacked size.
class CTQRarWindow {
public:
    static constexpr std::uint32_t kSize = 0x100000;
    static constexpr std::uint32_t kMask = kSize - 1;
    // Bytes a single step of a decoder may write at most, with room to spare.
    static constexpr std::uint32_t kFlushMargin = 270;

    // The window's bytes have a type of their own rather than a character type: a store of
    // one then cannot change anything else in memory, so the decoders' state stays in
    // registers across the stores of their loops.
    enum class Byte : std::uint8_t {};

    // A write position held by a decoder's loop in a local, handed back with Release.
    class Cursor {
    public:
        explicit Cursor(CTQRarWindow& window) : m_pData(window.m_data.data()), m_pos(window.m_unpPtr) {}

        void Put(std::uint8_t b)
        {
            m_pData[m_pos] = Byte{b};
            m_pos = (m_pos + 1) & kMask;
        }
        void Copy(std::uint32_t distance, std::uint32_t length)
        {
            std::uint32_t src = (m_pos - distance) & kMask;
            if (src + length <= kSize && m_pos + length <= kSize) {
                Byte* to = m_pData + m_pos;
                const Byte* from = m_pData + src;
                m_pos = (m_pos + length) & kMask;
                if (distance >= length && length >= 2 && length <= 8) {
                    // Apart, and short as most matches are: two copies that may overlap
                    // cover it exactly (bytes past the match may still be needed).
                    if (length >= 4) {
                        std::memcpy(to, from, 4);
                        std::memcpy(to + length - 4, from + length - 4, 4);
                    } else {
                        std::memcpy(to, from, 2);
                        to[length - 1] = from[length - 1];
                    }
                    return;
                }
                // Forward on purpose: overlapping matches repeat the bytes just written. A
                // source eight or more bytes back is copied eight bytes at a time.
                std::uint32_t i = 0;
                if (distance >= 8)
                    for (; i + 8 <= length; i += 8)
                        std::memcpy(to + i, from + i, 8);
                for (; i < length; ++i)
                    to[i] = from[i];
                return;
            }
            while (length--) {
                m_pData[m_pos] = m_pData[src];
                src = (src + 1) & kMask;
                m_pos = (m_pos + 1) & kMask;
            }
        }
        void Release(CTQRarWindow& window) const { window.m_unpPtr = m_pos; }

    private:
        Byte* m_pData;
        std::uint32_t m_pos;
    };

    CTQRarWindow() : m_data(kSize, Byte{}) {}

    // Starts a member: output goes to out (nullptr discards it, for the members a solid
    // archive decodes only to fill the window), at most limit bytes.
    void BeginMember(ITQRarSink* out, std::uint64_t limit);
    // Forgets the previous members (a member that does not continue a solid stream).
    void Restart() { m_unpPtr = m_wrPtr = 0; }

    void Put(std::uint8_t b)
    {
        m_data[m_unpPtr] = Byte{b};
        m_unpPtr = (m_unpPtr + 1) & kMask;
    }
    void Copy(std::uint32_t distance, std::uint32_t length)
    {
        Cursor cursor(*this);
        cursor.Copy(distance, length);
        cursor.Release(*this);
    }

    // Bytes that can be written before the ones not yet flushed would be overwritten.
    std::uint32_t Room() const { return m_wrPtr == m_unpPtr ? kSize : (m_wrPtr - m_unpPtr) & kMask; }
    bool NeedsFlush() const { return Room() < kFlushMargin; }
    // Moves the bytes produced since the last flush to the output.
    void Flush();
    std::uint64_t Produced() const { return m_produced; }

private:
    std::vector<Byte> m_data;
    std::uint32_t m_unpPtr = 0;
    std::uint32_t m_wrPtr = 0;
    ITQRarSink* m_pOut = nullptr;
    std::uint64_t m_limit = 0;
    std::uint64_t m_produced = 0;
};

} // namespace Tolvark::IO::Rar

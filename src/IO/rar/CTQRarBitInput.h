#pragma once
#include <cstdint>
#include <cstring>

namespace Tolvark::IO::Rar {

// Reads the packed data of one member most significant bit first. Bits past the end read
// as zero: streams often end within the last few bits and the decoders peek further ahead.
//
// The bits wait in a 64-bit register, topped up eight bytes at a time, so a peek is a shift
// and a take a shift and a subtraction. Decoders copy the reader into a local object for
// their loops: then it lives in registers, which the window's byte stores cannot touch.
class CTQRarBitInput {
public:
    void Reset(const std::uint8_t* data, std::uint32_t size)
    {
        m_pData = data;
        m_size = size;
        m_next = 0;
        m_bits = 0;
        m_count = 0;
    }

    // The next 16 bits, without consuming them.
    std::uint32_t GetBits()
    {
        if (m_count < 16) Refill();
        return static_cast<std::uint32_t>(m_bits >> 48);
    }

    // Consumes n bits (at most 32).
    void AddBits(unsigned n)
    {
        if (n > m_count) Refill();
        SkipPeeked(n);
    }
    // Consumes n of the bits GetBits just returned (so at most 16).
    void SkipPeeked(unsigned n)
    {
        m_bits <<= n;
        m_count -= n;
    }

    // True once the decoder has taken in clearly more than the packed data holds: the data
    // is damaged, and going on would only turn zeros into output.
    bool Overrun() const { return m_next > std::uint64_t(m_size) + kSlackBytes; }

    std::uint64_t BytesLeft() const
    {
        const std::uint64_t byte = Consumed() >> 3;
        return byte < m_size ? m_size - byte : 0;
    }

private:
    // Streams end within their last bits, and the register is filled up to eight bytes ahead.
    static constexpr std::uint64_t kSlackBytes = 16;

    std::uint64_t Consumed() const { return m_next * 8 - m_count; }

    // Fills the register to at least 56 bits. Whole bytes are counted; the bits of a byte
    // only partly taken in are already in place, and the next load writes the same bits.
    void Refill()
    {
        if (m_next + 8 <= m_size) {
            std::uint64_t word;
            std::memcpy(&word, m_pData + m_next, 8);
            m_bits |= __builtin_bswap64(word) >> m_count;
            m_next += (63 - m_count) >> 3;
            m_count |= 56;
            return;
        }
        while (m_count <= 56) {
            const std::uint64_t byte = m_next < m_size ? m_pData[m_next] : 0;
            m_bits |= byte << (56 - m_count);
            ++m_next;
            m_count += 8;
        }
    }

    const std::uint8_t* m_pData = nullptr;
    std::uint32_t m_size = 0;
    std::uint64_t m_next = 0; // the next byte to load
    std::uint64_t m_bits = 0; // left-aligned: the next bit is the top one
    unsigned m_count = 0;     // valid bits in m_bits
};

} // namespace Tolvark::IO::Rar

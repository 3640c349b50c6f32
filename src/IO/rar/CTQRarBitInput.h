#pragma once
#include <cstdint>

namespace Tolvark::IO::Rar {

// Reads the packed data of one member most significant bit first. Bits past the end read
// as zero: streams often end within the last few bits and the decoders peek further ahead.
class CTQRarBitInput {
public:
    void Reset(const std::uint8_t* data, std::uint32_t size)
    {
        m_pData = data;
        m_size = size;
        m_bitPos = 0;
    }

    // The next 16 bits, without consuming them.
    std::uint32_t GetBits() const
    {
        const std::uint64_t byte = m_bitPos >> 3;
        std::uint32_t v;
        if (byte + 3 <= m_size) {
            const std::uint8_t* p = m_pData + byte;
            v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        } else {
            v = (ByteAt(byte) << 16) | (ByteAt(byte + 1) << 8) | ByteAt(byte + 2);
        }
        return (v >> (8 - (m_bitPos & 7))) & 0xFFFF;
    }

    void AddBits(unsigned n) { m_bitPos += n; }

    // True once the decoder has consumed clearly more than the packed data holds: the data
    // is damaged, and going on would only turn zeros into output.
    bool Overrun() const { return m_bitPos > (std::uint64_t(m_size) + kSlackBytes) * 8; }

    std::uint64_t BytesLeft() const
    {
        const std::uint64_t byte = m_bitPos >> 3;
        return byte < m_size ? m_size - byte : 0;
    }

private:
    static constexpr std::uint64_t kSlackBytes = 8;

    std::uint32_t ByteAt(std::uint64_t i) const { return i < m_size ? m_pData[i] : 0; }

    const std::uint8_t* m_pData = nullptr;
    std::uint32_t m_size = 0;
    std::uint64_t m_bitPos = 0;
};

} // namespace Tolvark::IO::Rar

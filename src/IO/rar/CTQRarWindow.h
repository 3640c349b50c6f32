#pragma once
#include <cstdint>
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

    CTQRarWindow() : m_data(kSize, 0) {}

    // Starts a member: output goes to out (nullptr discards it, for the members a solid
    // archive decodes only to fill the window), at most limit bytes.
    void BeginMember(std::vector<char>* out, std::uint64_t limit);
    // Forgets the previous members (a member that does not continue a solid stream).
    void Restart() { m_unpPtr = m_wrPtr = 0; }

    void Put(std::uint8_t b)
    {
        m_data[m_unpPtr] = b;
        m_unpPtr = (m_unpPtr + 1) & kMask;
    }
    void Copy(std::uint32_t distance, std::uint32_t length);

    bool NeedsFlush() const { return m_wrPtr != m_unpPtr && ((m_wrPtr - m_unpPtr) & kMask) < kFlushMargin; }
    // Moves the bytes produced since the last flush to the output.
    void Flush();
    std::uint64_t Produced() const { return m_produced; }

private:
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_unpPtr = 0;
    std::uint32_t m_wrPtr = 0;
    std::vector<char>* m_pOut = nullptr;
    std::uint64_t m_limit = 0;
    std::uint64_t m_produced = 0;
};

} // namespace Tolvark::IO::Rar

#include "IO/rar/CTQRarWindow.h"

#include <algorithm>

namespace Tolvark::IO::Rar {

void CTQRarWindow::BeginMember(std::vector<char>* out, std::uint64_t limit)
{
    m_wrPtr = m_unpPtr;
    m_pOut = out;
    m_limit = limit;
    m_produced = 0;
}

void CTQRarWindow::Copy(std::uint32_t distance, std::uint32_t length)
{
    std::uint32_t src = (m_unpPtr - distance) & kMask;
    std::uint8_t* d = m_data.data();
    if (src + length <= kSize && m_unpPtr + length <= kSize) {
        // Forward byte copy on purpose: overlapping matches repeat the bytes just written.
        std::uint8_t* to = d + m_unpPtr;
        const std::uint8_t* from = d + src;
        for (std::uint32_t i = 0; i < length; ++i)
            to[i] = from[i];
        m_unpPtr = (m_unpPtr + length) & kMask;
        return;
    }
    while (length--) {
        d[m_unpPtr] = d[src];
        src = (src + 1) & kMask;
        m_unpPtr = (m_unpPtr + 1) & kMask;
    }
}

void CTQRarWindow::Flush()
{
    const std::uint32_t pending = (m_unpPtr - m_wrPtr) & kMask;
    const std::uint64_t room = m_limit > m_produced ? m_limit - m_produced : 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pending, room));
    if (m_pOut && n) {
        const std::uint32_t first = std::min(n, kSize - m_wrPtr);
        const char* base = reinterpret_cast<const char*>(m_data.data());
        m_pOut->insert(m_pOut->end(), base + m_wrPtr, base + m_wrPtr + first);
        m_pOut->insert(m_pOut->end(), base, base + (n - first));
    }
    m_produced += n;
    m_wrPtr = m_unpPtr;
}

} // namespace Tolvark::IO::Rar

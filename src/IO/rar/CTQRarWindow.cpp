/*
 * Drains the decoders' ring buffer to the member's sink, cutting the output at the member's limit.
 */
#include "IO/rar/CTQRarWindow.h"

#include <algorithm>

namespace Tolvark::IO::Rar {

void CTQRarWindow::BeginMember(ITQRarSink* out, std::uint64_t limit)
{
    m_wrPtr = m_unpPtr;
    m_pOut = out;
    m_limit = limit;
    m_produced = 0;
}

void CTQRarWindow::Flush()
{
    const std::uint32_t pending = (m_unpPtr - m_wrPtr) & kMask;
    const std::uint64_t room = m_limit > m_produced ? m_limit - m_produced : 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pending, room));
    if (m_pOut && n) {
        // A range that wraps goes out in two pieces: 7 bytes from 0xFFFFE are 2, then 5 from the
        // start.
        const std::uint32_t first = std::min(n, kSize - m_wrPtr);
        const char* base = reinterpret_cast<const char*>(m_data.data());
        m_pOut->Write(base + m_wrPtr, first);
        if (n > first) m_pOut->Write(base, n - first);
    }
    m_produced += n;
    // Steps over bytes beyond the limit too, which discards them.
    m_wrPtr = m_unpPtr;
}

} // namespace Tolvark::IO::Rar

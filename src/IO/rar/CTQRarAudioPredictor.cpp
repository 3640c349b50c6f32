#include "IO/rar/CTQRarAudioPredictor.h"

#include <cstdlib>

namespace Tolvark::IO::Rar {

std::uint8_t CTQRarAudioPredictor::Decode(std::uint8_t residual, int& channelDelta)
{
    ++m_count;
    m_d4 = m_d3;
    m_d3 = m_d2;
    m_d2 = m_lastDelta - m_d1;
    m_d1 = m_lastDelta;
    const int predicted = ((8 * m_lastChar + m_k[0] * m_d1 + m_k[1] * m_d2 + m_k[2] * m_d3 + m_k[3] * m_d4 +
                            m_k[4] * channelDelta) >>
                           3) &
                          0xFF;
    const int ch = (predicted - residual) & 0xFF;

    const int d = static_cast<int>(static_cast<std::int8_t>(residual)) * 8;
    const int others[5] = {m_d1, m_d2, m_d3, m_d4, channelDelta};
    m_dif[0] += static_cast<std::uint32_t>(std::abs(d));
    for (int i = 0; i < 5; ++i) {
        m_dif[1 + 2 * i] += static_cast<std::uint32_t>(std::abs(d - others[i]));
        m_dif[2 + 2 * i] += static_cast<std::uint32_t>(std::abs(d + others[i]));
    }

    channelDelta = m_lastDelta = static_cast<std::int8_t>(static_cast<std::uint8_t>(ch - m_lastChar));
    m_lastChar = ch;
    if ((m_count & 0x1F) == 0) Adapt();
    return static_cast<std::uint8_t>(ch);
}

void CTQRarAudioPredictor::Adapt()
{
    std::uint32_t minDif = m_dif[0];
    unsigned best = 0;
    m_dif[0] = 0;
    for (unsigned i = 1; i < m_dif.size(); ++i) {
        if (m_dif[i] < minDif) {
            minDif = m_dif[i];
            best = i;
        }
        m_dif[i] = 0;
    }
    if (best == 0) return;
    // Odd entries favour a smaller weight, even ones a larger; weights stay within [-17, 16].
    int& k = m_k[(best - 1) / 2];
    if (best & 1) {
        if (k >= -16) --k;
    } else {
        if (k < 16) ++k;
    }
}

} // namespace Tolvark::IO::Rar

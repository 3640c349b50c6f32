#include "shell/CTQRedrawBudget.h"

#include <algorithm>

CTQRedrawBudget::CTQRedrawBudget(Clock::duration interval, double share)
    : m_interval(interval), m_share(std::clamp(share, 0.01, 1.0))
{
}

void CTQRedrawBudget::Drawn(Clock::time_point start, Clock::time_point end)
{
    const auto cost = end - start;
    // A draw of cost c followed by a pause of c (1 - s) / s takes share s of the time.
    const auto pause = std::chrono::duration_cast<Clock::duration>(cost * ((1.0 - m_share) / m_share));
    m_next = end + std::max(m_interval, pause);
}

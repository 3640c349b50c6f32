#pragma once
#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

// One channel of the 2.0 multimedia mode: a linear predictor over the last deltas whose
// weights adapt every 32 samples towards the one that would have erred least.
//
// What each candidate weight would have erred is only looked at every 32 samples, so the
// samples just note in a History what the sums need, and the 32nd adds them all up at once.
// The History lives apart from the predictor: the predictor is a handful of numbers that a
// decoding loop can copy and keep in registers.
class CTQRarAudioPredictor {
public:
    static constexpr unsigned kPeriod = 32;

    // The terms of the period's samples (at most 1024 + 255 apart, so 16 bits hold every
    // difference and the sum of four). The third and fourth deltas are the second one of one
    // and two samples before: delta2 keeps two more from the period before, in front.
    struct History {
        std::array<std::int16_t, kPeriod> sample{}; // the residual, times 8
        std::array<std::int16_t, kPeriod> delta1{};
        std::array<std::int16_t, kPeriod + 2> delta2{};
        std::array<std::int16_t, kPeriod> channel{}; // the previous channel's delta
    };

    // Turns a coded residual into the channel's next byte; channelDelta is the delta of the
    // previous channel, which the prediction also weighs, and is updated here. The history
    // must be the one this predictor has used from its start.
    std::uint8_t Decode(std::uint8_t residual, int& channelDelta, History& history)
    {
        m_d4 = m_d3;
        m_d3 = m_d2;
        m_d2 = m_lastDelta - m_d1;
        m_d1 = m_lastDelta;
        const int predicted = ((8 * m_lastChar + m_k[0] * m_d1 + m_k[1] * m_d2 + m_k[2] * m_d3 +
                                m_k[3] * m_d4 + m_k[4] * channelDelta) >>
                               3) &
                              0xFF;
        const int ch = (predicted - residual) & 0xFF;

        history.sample[m_index] = static_cast<std::int16_t>(static_cast<std::int8_t>(residual) * 8);
        history.delta1[m_index] = static_cast<std::int16_t>(m_d1);
        history.delta2[m_index + 2] = static_cast<std::int16_t>(m_d2);
        history.channel[m_index] = static_cast<std::int16_t>(channelDelta);

        channelDelta = m_lastDelta = static_cast<std::int8_t>(static_cast<std::uint8_t>(ch - m_lastChar));
        m_lastChar = ch;
        if (++m_index == kPeriod) {
            m_index = 0;
            Adapt(BestCandidate(history));
        }
        return static_cast<std::uint8_t>(ch);
    }

private:
    // Which change of the weights would have erred least over the period: 0 none, 1 + 2w
    // weight w one step smaller, 2 + 2w one larger (the first of equal sums wins). Readies
    // the history for the next period.
    static unsigned BestCandidate(History& history);

    void Adapt(unsigned best)
    {
        if (best == 0) return;
        // Weights stay within [-17, 16].
        int& k = m_k[(best - 1) / 2];
        if (best & 1) {
            if (k >= -16) --k;
        } else {
            if (k < 16) ++k;
        }
    }

    std::array<int, 5> m_k{};
    int m_d1 = 0, m_d2 = 0, m_d3 = 0, m_d4 = 0;
    int m_lastDelta = 0;
    int m_lastChar = 0;
    unsigned m_index = 0; // samples of the period so far
};

} // namespace Tolvark::IO::Rar

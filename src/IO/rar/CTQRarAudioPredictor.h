#pragma once
#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

// One channel of the 2.0 multimedia mode: a linear predictor over the last deltas whose
// weights adapt every 32 samples towards the one that would have erred least.
class CTQRarAudioPredictor {
public:
    // Turns a coded residual into the channel's next byte; channelDelta is the delta of the
    // previous channel, which the prediction also weighs, and is updated here.
    std::uint8_t Decode(std::uint8_t residual, int& channelDelta);

private:
    void Adapt();

    std::array<int, 5> m_k{};
    int m_d1 = 0, m_d2 = 0, m_d3 = 0, m_d4 = 0;
    int m_lastDelta = 0;
    int m_lastChar = 0;
    std::array<std::uint32_t, 11> m_dif{};
    std::uint32_t m_count = 0;
};

} // namespace Tolvark::IO::Rar

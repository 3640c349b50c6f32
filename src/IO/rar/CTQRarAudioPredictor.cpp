#include "IO/rar/CTQRarAudioPredictor.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tolvark::IO::Rar {

namespace {

constexpr unsigned kPeriod = CTQRarAudioPredictor::kPeriod;
constexpr unsigned kCandidates = 11;

#if defined(__SSE2__)
__m128i Load(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i Abs(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// The sum of the eight lanes. Every lane is below 2^13 and the total below 2^16, so the
// 16-bit sums wrap into the right value.
std::uint32_t LaneSum(__m128i v)
{
    v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 2));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)) & 0xFFFF;
}
#endif

} // namespace

unsigned CTQRarAudioPredictor::BestCandidate(History& h)
{
    // errors[0]: no change; errors[1 + 2w] / errors[2 + 2w]: weight w one step smaller / larger,
    // which would have erred by |sample - delta| / |sample + delta| on each sample.
    const std::int16_t* const deltas[5] = {h.delta1.data(), h.delta2.data() + 2, h.delta2.data() + 1,
                                           h.delta2.data(), h.channel.data()};
    std::uint32_t errors[kCandidates];
#if defined(__SSE2__)
    // Eight samples at a time, every candidate's sum in a register of its own.
    __m128i sums[kCandidates];
    for (__m128i& s : sums)
        s = _mm_setzero_si128();
        // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 4
    for (unsigned i = 0; i < kPeriod; i += 8) {
        const __m128i sample = Load(h.sample.data() + i);
        sums[0] = _mm_add_epi16(sums[0], Abs(sample));
#pragma GCC unroll 5
        for (unsigned w = 0; w < 5; ++w) {
            const __m128i delta = Load(deltas[w] + i);
            sums[1 + 2 * w] = _mm_add_epi16(sums[1 + 2 * w], Abs(_mm_sub_epi16(sample, delta)));
            sums[2 + 2 * w] = _mm_add_epi16(sums[2 + 2 * w], Abs(_mm_add_epi16(sample, delta)));
        }
    }
#pragma GCC unroll 11
    for (unsigned c = 0; c < kCandidates; ++c)
        errors[c] = LaneSum(sums[c]);
#else
    for (std::uint32_t& e : errors)
        e = 0;
    for (unsigned i = 0; i < kPeriod; ++i) {
        const int sample = h.sample[i];
        errors[0] += static_cast<std::uint32_t>(std::abs(sample));
        for (unsigned w = 0; w < 5; ++w) {
            errors[1 + 2 * w] += static_cast<std::uint32_t>(std::abs(sample - deltas[w][i]));
            errors[2 + 2 * w] += static_cast<std::uint32_t>(std::abs(sample + deltas[w][i]));
        }
    }
#endif
    // The first of equal sums wins.
    unsigned best = 0;
    for (unsigned c = 1; c < kCandidates; ++c)
        if (errors[c] < errors[best]) best = c;

    h.delta2[0] = h.delta2[kPeriod];
    h.delta2[1] = h.delta2[kPeriod + 1];
    return best;
}

} // namespace Tolvark::IO::Rar

/*
 * Checks the conversion of sound to 16-bit stereo at a chosen rate. A test calls Setup with a
 * source and a target format, feeds raw sample frames through Convert and compares the interleaved
 * left/right output with values worked out by hand or from a formula. The converter carries state
 * from one Convert call to the next, so separate streams get separate converters. Units differ:
 * Convert takes frames, while the output vector holds two values a frame.
 */
#include "video/AudioConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace quarn;
using Tolvark::Platform::TQMakePCMFormat;
using Tolvark::Platform::TQWaveFormat;

namespace {

// Samples f at 0 to n - 1 and rounds to nearest. The results of f must lie within -32768 to 32767,
// since the cast does not clamp.
std::vector<std::int16_t> Mono(int n, const std::function<double(int)>& f)
{
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(f(i)));
    return v;
}

// frames counts sample frames, not values, so a stereo caller passes half its element count.
std::vector<std::int16_t> ConvertAll(AudioConverter& c, const void* data, int frames)
{
    std::vector<std::int16_t> out;
    c.Convert(data, frames, &out);
    return out;
}

} // namespace

TEST(AudioConverter, AcceptsOnlyTheFormatsItCanConvert)
{
    const TQWaveFormat stereo44 = TQMakePCMFormat(44100, 2);
    TQWaveFormat badBlock = TQMakePCMFormat(22050, 2);
    // 16-bit stereo takes 2 × 2 = 4 bytes a frame, so this block size contradicts the other
    // fields.
    badBlock.blockAlign = 2;
    TQWaveFormat extra = TQMakePCMFormat(22050, 2);
    extra.extraSize = 2;
    TQWaveFormat notPcm = TQMakePCMFormat(22050, 2);
    notPcm.formatTag = 3;
    // Each refused row departs from an accepted one in a single property, so a failure points at
    // one check. The rows bound the source rate at 4000 and 48000 Hz and pin the target to 16-bit
    // stereo.
    const struct {
        TQWaveFormat source, target;
        bool ok;
    } cases[] = {
        {TQMakePCMFormat(44100, 2), stereo44, true},
        {TQMakePCMFormat(22050, 1), stereo44, true},
        {TQMakePCMFormat(8000, 1, 8), stereo44, true},
        {TQMakePCMFormat(4000, 2, 8), stereo44, true},
        {TQMakePCMFormat(48000, 2), TQMakePCMFormat(4000, 2), true},
        {TQMakePCMFormat(3999, 2), stereo44, false},
        {TQMakePCMFormat(48001, 2), stereo44, false},
        {TQMakePCMFormat(44100, 3), stereo44, false},
        {TQMakePCMFormat(44100, 2, 24), stereo44, false},
        {badBlock, stereo44, false},
        {extra, stereo44, false},
        {notPcm, stereo44, false},
        {stereo44, TQMakePCMFormat(44100, 1), false},
        {stereo44, TQMakePCMFormat(44100, 2, 8), false},
        {stereo44, TQMakePCMFormat(96000, 2), false},
        {stereo44, extra, false},
    };
    for (const auto& c : cases) {
        // A new converter per case, so that IsReady after a refused Setup cannot reflect an
        // earlier success.
        AudioConverter converter;
        EXPECT_EQ(converter.Setup(c.source, c.target), c.ok) << "case " << (&c - cases);
        EXPECT_EQ(converter.IsReady(), c.ok);
    }
}

TEST(AudioConverter, SixteenBitStereoAtTheTargetRateIsCopiedUnchanged)
{
    AudioConverter converter;
    ASSERT_TRUE(converter.Setup(TQMakePCMFormat(48000, 2), TQMakePCMFormat(48000, 2)));
    EXPECT_TRUE(converter.IsPassThrough());
    std::vector<std::int16_t> in = {-32768, 32767, 0, -1, 1, 12345, -12345, 7};
    for (int i = 0; i < 1000; ++i)
        in.push_back(static_cast<std::int16_t>(i * 977));
    // Comparing with the whole input also shows that pass-through holds no frames back, unlike the
    // interpolating path.
    EXPECT_EQ(ConvertAll(converter, in.data(), static_cast<int>(in.size() / 2)), in);
}

TEST(AudioConverter, SameRateWidensAndSpreadsToBothChannels)
{
    // At equal rates every output sample falls on a source sample: exact copies, the last
    // two held back until more sound comes.
    AudioConverter mono16, mono8, stereo8;
    ASSERT_TRUE(mono16.Setup(TQMakePCMFormat(22050, 1), TQMakePCMFormat(22050, 2)));
    ASSERT_TRUE(mono8.Setup(TQMakePCMFormat(22050, 1, 8), TQMakePCMFormat(22050, 2)));
    ASSERT_TRUE(stereo8.Setup(TQMakePCMFormat(22050, 2, 8), TQMakePCMFormat(22050, 2)));
    EXPECT_FALSE(mono16.IsPassThrough());

    const std::vector<std::int16_t> in16 = {-32768, 32767, 5, -5, 1000, 0};
    const auto out16 = ConvertAll(mono16, in16.data(), 6);
    // The cubic between samples i and i + 1 also reads i + 2, so with samples 0 to 5 the last
    // usable i is 3: four frames, 8 values.
    ASSERT_EQ(out16.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out16[2 * i], in16[i]);
        EXPECT_EQ(out16[2 * i + 1], in16[i]);
    }

    const std::uint8_t in8[] = {0, 255, 128, 127, 129, 10};
    const auto out8 = ConvertAll(mono8, in8, 6);
    // 8-bit samples are unsigned with silence at 128 and widen as (v - 128) × 256: 0 gives -32768,
    // 255 gives 127 × 256 = 32512, 127 gives -256.
    const std::int16_t expected8[] = {-32768, 32512, 0, -256};
    ASSERT_EQ(out8.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out8[2 * i], expected8[i]);
        EXPECT_EQ(out8[2 * i + 1], expected8[i]);
    }

    // The same bytes now count as three frames, so one is left after two are held back, and its
    // channels must stay apart.
    const auto outStereo8 = ConvertAll(stereo8, in8, 3); // (0,255) (128,127) (129,10)
    ASSERT_EQ(outStereo8.size(), 2u);
    EXPECT_EQ(outStereo8[0], -32768);
    EXPECT_EQ(outStereo8[1], 32512);
}

TEST(AudioConverter, CubicInterpolationIsExactOnQuadratics)
{
    // Catmull-Rom interpolation reproduces polynomials up to degree two, so every output
    // sample of a parabola lies on the parabola (after the first source interval, whose
    // left neighbour is extrapolated linearly). A wrong coefficient breaks this.
    const struct {
        std::uint32_t from, to;
    } rates[] = {{22050, 44100}, {44100, 48000}, {48000, 44100}, {11025, 48000}, {48000, 8000}};
    // Runs from 27000 at x = 0 down to -27000 at x = 300 and back to about 26641 at x = 599, so it
    // fits 16 bits and no clamping disturbs the comparison.
    const auto f = [](double x) { return 0.6 * (x - 300.0) * (x - 300.0) - 27000.0; };
    for (const auto& r : rates) {
        AudioConverter converter;
        ASSERT_TRUE(converter.Setup(TQMakePCMFormat(r.from, 1), TQMakePCMFormat(r.to, 2)));
        const auto in = Mono(600, f);
        const auto out = ConvertAll(converter, in.data(), 600);
        // Output k lies at source position k × from ÷ to; positions up to 598 can be made.
        const std::size_t expected = std::size_t(598.0 * r.to / r.from) + 1;
        // The formula counts position 598 itself. Where a rate pair lands on it exactly, as 22050
        // to 44100 does at k = 1196, the converter may stop one frame earlier.
        ASSERT_NEAR(double(out.size() / 2), double(expected), 1.0) << r.from << "->" << r.to;
        for (std::size_t k = 0; k < out.size() / 2; ++k) {
            const double x = double(k) * r.from / r.to;
            if (x < 1.0) continue;
            // The tolerance covers two roundings: the input samples to integers, then the result.
            ASSERT_NEAR(out[2 * k], f(x), 1.5) << r.from << "->" << r.to << " k " << k;
            ASSERT_EQ(out[2 * k + 1], out[2 * k]);
        }
    }
}

TEST(AudioConverter, SineKeepsItsShapeAcrossRates)
{
    AudioConverter converter;
    ASSERT_TRUE(converter.Setup(TQMakePCMFormat(22050, 1), TQMakePCMFormat(44100, 2)));
    const auto f = [](double x) { return 20000.0 * std::sin(2.0 * M_PI * 1000.0 * x / 22050.0); };
    const auto in = Mono(2205, f);
    const auto out = ConvertAll(converter, in.data(), 2205);
    double worst = 0;
    // Output k lies at source position k ÷ 2, so starting at k = 2 skips the first source interval
    // with its extrapolated neighbour.
    for (std::size_t k = 2; k < out.size() / 2; ++k)
        worst = std::max(worst, std::abs(out[2 * k] - f(double(k) / 2.0)));
    // Cubic interpolation of a tone at a tenth of the source rate stays within about 1 %.
    EXPECT_LT(worst, 200.0);
}

TEST(AudioConverter, PiecesOfAnySizeGiveTheSameSound)
{
    const auto in =
        Mono(5000, [](int i) { return 15000.0 * std::sin(i * 0.05) + 5000.0 * std::cos(i * 0.31); });
    AudioConverter whole, pieces;
    ASSERT_TRUE(whole.Setup(TQMakePCMFormat(44100, 1), TQMakePCMFormat(48000, 2)));
    ASSERT_TRUE(pieces.Setup(TQMakePCMFormat(44100, 1), TQMakePCMFormat(48000, 2)));
    const auto expected = ConvertAll(whole, in.data(), 5000);
    std::vector<std::int16_t> joined;
    // A fixed seed gives the same cuts on every run. The read position and the last source samples
    // must survive between calls, or the joined sound differs at a seam.
    std::mt19937 random(7);
    for (int at = 0; at < 5000;) {
        const int n = std::min(5000 - at, 1 + static_cast<int>(random() % 900));
        std::vector<std::int16_t> out;
        const int produced = pieces.Convert(in.data() + at, n, &out);
        // Capacity(n) has to be an upper bound that also allows for frames held back from earlier
        // pieces.
        EXPECT_LE(static_cast<std::size_t>(produced), pieces.Capacity(n));
        joined.insert(joined.end(), out.begin(), out.end());
        at += n;
    }
    EXPECT_EQ(joined, expected);
}

TEST(AudioConverter, OvershootIsClampedNotWrapped)
{
    // Between two full-scale samples with full-scale opposites around them the cubic rises
    // far above 32767.
    std::vector<std::int16_t> in;
    for (int i = 0; i < 40; ++i)
        in.push_back(i % 4 == 0 || i % 4 == 3 ? -32768 : 32767);
    AudioConverter converter;
    ASSERT_TRUE(converter.Setup(TQMakePCMFormat(22050, 1), TQMakePCMFormat(44100, 2)));
    const auto out = ConvertAll(converter, in.data(), 40);
    // One source interval yields two output frames of two values, so out.size() / 4 is the number
    // of intervals covered.
    for (std::size_t j = 1; j + 1 < out.size() / 4; ++j)
        if (in[j] == 32767 && in[j + 1] == 32767) {
            // Output frame 2j + 1 lies halfway between samples j and j + 1. There the cubic gives
            // (18 × 32767 + 2 × 32768) ÷ 16, about 40959, which would turn negative if it wrapped.
            EXPECT_EQ(out[2 * (2 * j + 1)], 32767) << j;
        }
}

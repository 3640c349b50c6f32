// Decoding speed of a 1024 x 768 picture (the size of the loading screen) as JPEG and PNG,
// and of the software DXT path, in megapixels per second.
#include "platform/image/TQDxt.h"
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring> // stb_image_write uses memcpy without including it
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

using namespace Tolvark::Platform;

namespace {

// Builds one synthetic picture, encodes it as PNG and JPEG in memory, and times how fast the
// platform decoder turns those bytes back into pixels. The encoded files are made once and shared
// by both decoding benchmarks, so neither picture generation nor encoding is ever inside a timed
// loop. The DXT benchmark stands apart: it fills a block image with pseudo-random bytes and times
// only the conversion to 32-bit pixels. The benchmarks report megapixels per second for the same
// dimensions, which makes their rates comparable.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Smooth shapes with a little grain, so that neither encoder has an unnaturally easy time.
std::vector<unsigned char> Picture()
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    unsigned seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The fixed seed and the wrapping unsigned arithmetic give the same grain on every
            // run, so file sizes and timings stay comparable. The remainder of 9 less 4 gives a
            // grain from -4 to 4, shared by the three channels of a pixel.
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) % 9) - 4;
            const double r = 128 + 100 * std::sin(x * 0.013 + y * 0.004);
            const double g = 128 + 90 * std::cos(y * 0.017 - x * 0.006);
            const double b = 128 + 80 * std::sin((x + y) * 0.009);
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            // Red swings between 28 and 228, so with grain it stays within 24 to 232; the clamp
            // matters only if the amplitudes are raised, when the cast would otherwise wrap.
            p[0] = static_cast<unsigned char>(std::clamp(static_cast<int>(r) + grain, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(g) + grain, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(static_cast<int>(b) + grain, 0, 255));
        }
    return rgb;
}

// The encoders may hand over their output in several pieces, so each call must append to the
// string behind the context pointer rather than replace it.
void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// The static is filled on the first call, before the timed loop of the first caller starts. Index
// 0 holds the PNG and 1 the JPEG, matching the order in the returned array.
const std::string& Encoded(bool jpeg)
{
    static const std::array<std::string, 2> files = [] {
        const std::vector<unsigned char> rgb = Picture();
        std::string png, jpg;
        stbi_write_png_to_func(Append, &png, kWidth, kHeight, 3, rgb.data(), kWidth * 3);
        stbi_write_jpg_to_func(Append, &jpg, kWidth, kHeight, 3, rgb.data(), 90);
        return std::array<std::string, 2>{png, jpg};
    }();
    return files[jpeg ? 1 : 0];
}

void Decode(benchmark::State& state, bool jpeg)
{
    const std::string& file = Encoded(jpeg);
    for (auto _ : state) {
        TQImageResult result = TQDecodeImage(file.data(), file.size());
        if (!result.Ok()) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.image.Surface().bytes.data());
    }
    // The counter holds the megapixels of a single iteration, about 0.786; the library multiplies
    // by the iterations and divides by the time, so 10 ms per decode reads as about 78.6 MP/s.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024;
}

void BM_DecodeJpeg(benchmark::State& state)
{
    Decode(state, true);
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state)
{
    Decode(state, false);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// The fallback for drivers without compressed textures: DXT5 blocks to 32-bit pixels.
void BM_DecompressDxt5(benchmark::State& state)
{
    CTQImage blocks(TQFMT_DXT5, kWidth, kHeight);
    unsigned seed = 99;
    // Any 16 bytes form a valid DXT5 block, so noise is legal input and mixes the alpha and colour
    // modes of the format.
    for (std::uint8_t& byte : blocks.Surface().bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    for (auto _ : state) {
        TQImageResult result = TQConvertToArgb(blocks);
        benchmark::DoNotOptimize(result.image.Surface().bytes.data());
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecompressDxt5)->Unit(benchmark::kMillisecond);

} // namespace

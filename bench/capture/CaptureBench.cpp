// Recording speed: 640×480 read-back frames (top row first, 32-bit) with 44.1 kHz stereo
// music, through the whole capture path (pixel conversion, sound pull, AVI writing), per
// compressor. Files go to the system's temporary folder and are removed afterwards.
#include "video/VideoCapture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quarn;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 240;

// Both channels get the same sample.
class Tone : public ICaptureAudioSource {
public:
    // The format has to agree with Pull, which writes two 16-bit values for each sample frame.
    Tolvark::Platform::TQWaveFormat GetWaveFormat() const override
    {
        return Tolvark::Platform::TQMakePCMFormat(44100, 2);
    }
    void Pull(std::int16_t* dst, int sampleFrames) override
    {
        for (int i = 0; i < sampleFrames; ++i, ++m_position) {
            // A step of 0.0627 radians a sample gives 44100 * 0.0627 / 2π, about 440 Hz. The
            // position runs on across calls, so the wave does not jump where one pull ends and the
            // next begins.
            const auto v = static_cast<std::int16_t>(10000.0 * std::sin(double(m_position) * 0.0627));
            *dst++ = v;
            *dst++ = v;
        }
    }

private:
    std::int64_t m_position = 0;
};

// A few distinct frames, cycled, so that compressors see changing pictures.
const std::vector<std::vector<std::uint8_t>>& Frames()
{
    // Built on the first call, which BM_CaptureFrames makes before its loop, so the timing leaves
    // it out.
    static const auto frames = [] {
        std::vector<std::vector<std::uint8_t>> all;
        for (int f = 0; f < 4; ++f) {
            std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
            // Only the low eight bits are kept. Byte 0 is 0, 3, 7 and 11 in frames 0 to 3, so
            // successive frames differ.
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>((i * 7 + std::size_t(f) * 31) >> 3);
            all.push_back(std::move(pixels));
        }
        return all;
    }();
    return frames;
}

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pallomir-capture-XXXXXX").string();
        // mkdtemp writes the final name into the string itself. If it fails, m_path stays empty
        // and the destructor removes nothing.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void BM_CaptureFrames(benchmark::State& state, const char* compressor)
{
    const auto& frames = Frames();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<ScratchDir>();
        // Declared before the capture that is given its address, so it is destroyed after it, on
        // the early return too.
        Tone tone;
        VideoCaptureSettings settings;
        settings.path = (dir->Path() / "bench.avi").string();
        settings.compressor = compressor;
        settings.width = kWidth;
        settings.height = kHeight;
        std::string error;
        auto capture = VideoCapture::Create(settings, &tone, &error);
        if (!capture) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i)
            capture->CaptureFrame(frames[std::size_t(i) % frames.size()].data(), kWidth, kHeight, kWidth * 4,
                                  CapturePixelFormat::BGRA32);
        // Inside the timed part, and before the folder is removed, so that the file is closed by
        // then.
        capture.reset(); // closing writes the index and headers
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    // Makes the reported items per second recorded frames per second.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace

// Wall-clock time is used so that waiting for the disk counts as well.
BENCHMARK_CAPTURE(BM_CaptureFrames, none, "none")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureFrames, ffv1, "ffv1")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureFrames, mjpeg, "mjpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

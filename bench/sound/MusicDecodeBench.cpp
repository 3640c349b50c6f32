// How many seconds of the example music are decoded and delivered per second of CPU: the
// plain decoder, and the player's fill path (rewind with a one-second prefill into the sound
// buffer, then quarter-second fills as the streaming thread does).
#include "Sound/CTQVorbisDecoder.h"
#include "Sound/TQMusic.h"
#include "platform/audio/CTQManualSoundBuffer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tolvark;

namespace {

const std::string& Music()
{
    // Read once, on the first call, and kept until the program ends, so pointers into it stay
    // valid for the decoder and the player. A missing file leaves it empty.
    static const std::string bytes = [] {
        std::ifstream in(std::string(PALLOMIR_SOURCE_DIR) + "/examples/music/demo-music.ogg",
                         std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return bytes;
}

void ReportAudio(benchmark::State& state, double seconds)
{
    // The library divides a rate counter by the CPU time of the whole run, so seconds must be the
    // sum over all iterations.
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void BM_DecoderOnly(benchmark::State& state)
{
    Sound::CTQVorbisDecoder decoder;
    if (decoder.Open(Music().data(), Music().size()) != 0) {
        state.SkipWithError("example music missing");
        return;
    }
    // Bytes per second of 16-bit sound: 2 × channels × rate, for instance 176,400 for stereo at
    // 44,100 Hz.
    const double perSecond = 2.0 * decoder.GetChannels() * decoder.GetRate();
    char block[4096];
    double seconds = 0;
    for (auto _ : state) {
        decoder.SeekFrame(0);
        long got = 0;
        // Zero ends the piece. A negative result adds no time and reading goes on.
        while ((got = decoder.Read(block, sizeof block)) != 0) {
            if (got > 0) seconds += got / perSecond;
        }
        benchmark::DoNotOptimize(block[0]);
    }
    ReportAudio(state, seconds);
}
BENCHMARK(BM_DecoderOnly)->Unit(benchmark::kMillisecond);

void BM_PlayerFill(benchmark::State& state)
{
    Sound::TQMusicBackend backend;
    // The player gets a manual buffer in place of a sound device. The factory is installed before
    // MusicInit and MusicOpen run.
    backend.bufferFactory = [](std::uint32_t rate, std::uint16_t channels) {
        return std::unique_ptr<Platform::CTQSoundBuffer>(
            std::make_unique<Platform::CTQManualSoundBuffer>(rate, channels));
    };
    Sound::MusicSetBackend(backend);
    Sound::MusicInit(nullptr);
    if (Sound::MusicOpen(Music().data(), static_cast<std::int32_t>(Music().size())) != 0) {
        state.SkipWithError("example music missing");
        Sound::MusicShutDown();
        return;
    }
    const Platform::TQWaveFormat format = Sound::MusicGetFormat();
    // A count of 16-bit samples over all channels, not bytes: stereo at 44,100 Hz gives 22,050.
    // The scratch buffer holds exactly one such fill.
    const std::int32_t quarter = static_cast<std::int32_t>(format.channels * format.samplesPerSec / 4);
    const std::int32_t quarters = 23 * 4; // the rest of the piece after the prefill
    std::vector<std::int16_t> scratch(static_cast<std::size_t>(quarter));
    double seconds = 0;
    for (auto _ : state) {
        Sound::MusicSetPos(0);
        for (int i = 0; i < quarters; ++i)
            Sound::MusicFill(scratch.data(), quarter);
        benchmark::DoNotOptimize(scratch[0]);
        // One second for the prefill plus 92 quarters makes 24 seconds per iteration. The figure
        // is assumed from the length of the piece, not measured.
        seconds += 1 + quarters / 4.0;
    }
    ReportAudio(state, seconds);
    Sound::MusicShutDown();
}
BENCHMARK(BM_PlayerFill)->Unit(benchmark::kMillisecond);

} // namespace

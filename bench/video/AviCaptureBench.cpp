// Recording speed: 640x480 frames at 60 fps with 44.1 kHz stereo sound, written the way the
// capture writes them, against ffmpeg muxing the same raw frames and sound into an AVI.
// Both write to the system's temporary folder; compare.sh prints the ratio.
#include "platform/audio/TQWaveFormat.h"
#include "platform/video/CTQAviCompressedStream.h"
#include "platform/video/CTQAviFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tolvark::Platform;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 120;
constexpr std::uint32_t kAudioRate = 44100;
// 44100 / 60 is exactly 735 samples for each video frame, so sound and picture stay level: 120
// frames carry 88200 samples, two seconds of both. A frame rate that doesn't divide the audio rate
// would lose the remainder here.
constexpr std::uint32_t kAudioPerFrame = kAudioRate / 60;
// 640 * 480 * 3 = 921600 bytes, three to a pixel. A row takes 1920 bytes, already a multiple of
// four, so rows need no padding.
constexpr std::uint32_t kFrameBytes = kWidth * kHeight * 3;

// Distinct frames (a few, cycled) and one frame's sound.
struct Material {
    std::vector<std::string> frames;
    std::string sound;

    Material()
    {
        for (int f = 0; f < 4; ++f) {
            std::string frame(kFrameBytes, '\0');
            // The frame number shifts the pattern, so the four frames differ: byte 0 is 0 in frame
            // 0 and 31 >> 3 = 3 in frame 1.
            for (std::uint32_t i = 0; i < kFrameBytes; ++i)
                frame[i] = static_cast<char>((i * 7 + static_cast<std::uint32_t>(f) * 31) >> 3);
            frames.push_back(std::move(frame));
        }
        // Four bytes a sample, two 16-bit channels: 735 * 4 = 2940 bytes for each video frame.
        sound.assign(kAudioPerFrame * 4, '\0');
        for (std::uint32_t i = 0; i < sound.size(); ++i)
            sound[i] = static_cast<char>(i * 13);
    }
};

// Built on the first call and shared from then on. Both benchmarks call it before their timed
// loops, so generating the material isn't measured.
const Material& Data()
{
    static const Material material;
    return material;
}

class ScratchDir {
public:
    ScratchDir()
    {
        // mkdtemp writes the final name over the X's, so it needs a buffer it can modify. If it
        // fails, m_path stays empty, Ok() returns false and the destructor deletes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "pallomir-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchDir()
    {
        // The overload taking an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    bool Ok() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
};

bool Record(const std::string& path, std::uint32_t codec)
{
    auto file = CTQAviFile::Create(path);
    if (!file) return false;
    TQAviStreamInfo videoInfo;
    // Rate over scale is the frame rate: 600000 / 10000 = 60. The same pair goes to
    // TQMakeCompressedStream below and has to agree with it.
    videoInfo.scale = 10000;
    videoInfo.rate = 600000;
    videoInfo.suggestedBufferSize = kFrameBytes;
    videoInfo.frame = {0, 0, kWidth, kHeight};
    videoInfo.name = "Video";
    TQAviStreamInfo audioInfo;
    audioInfo.type = TQ_STREAM_AUDIO;
    audioInfo.rate = kAudioRate;
    audioInfo.sampleSize = 4;
    audioInfo.name = "Audio";
    std::shared_ptr<ITQAviStream> video, compressed, audio;
    const TQBitmapInfoHeader picture = TQMakeBitmapHeader(kWidth, kHeight);
    const TQWaveFormat sound = TQMakePCMFormat(kAudioRate, 2);
    // The order matters: the compressed stream is made from the video stream, and the picture
    // format is set on the compressed one, which also takes the frames. The first call that fails
    // ends the chain.
    if (file->CreateStream(videoInfo, &video) != TQ_AVI_OK ||
        TQMakeCompressedStream(video, codec, -1, 600000, 10000, &compressed) != TQ_AVI_OK ||
        compressed->SetFormat(&picture, sizeof picture) != TQ_AVI_OK ||
        file->CreateStream(audioInfo, &audio) != TQ_AVI_OK ||
        audio->SetFormat(&sound, sizeof sound) != TQ_AVI_OK)
        return false;
    const Material& data = Data();
    for (int i = 0; i < kFrames; ++i) {
        const std::string& frame = data.frames[static_cast<std::size_t>(i) % data.frames.size()];
        if (compressed->Write(i, 1, frame.data(), kFrameBytes, 0, nullptr, nullptr) != TQ_AVI_OK ||
            audio->Write(-1, kAudioPerFrame, data.sound.data(), kAudioPerFrame * 4, 0, nullptr, nullptr) !=
                TQ_AVI_OK)
            return false;
    }
    // Closing is part of the measured time, and a failure here fails the whole recording.
    return file->Close() == TQ_AVI_OK;
}

void BM_Capture(benchmark::State& state, std::uint32_t codec)
{
    ScratchDir dir;
    const std::string path = (dir / "capture.avi").string();
    Data();
    for (auto _ : state) {
        if (!Record(path, codec)) {
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            state.SkipWithError("recording failed");
            break;
        }
        // Deleting the file isn't timed, and it makes each iteration create its file anew.
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Counts raw input, whatever the codec makes of it: 921600 + 2940 bytes a frame, times 120, is
    // 110944800 bytes an iteration. Rates of different codecs therefore compare directly.
    state.SetBytesProcessed(state.iterations() * kFrames * (std::int64_t{kFrameBytes} + kAudioPerFrame * 4));
}

// ffmpeg reads the same frames and sound from raw files (in the page cache after the first
// run) and copies them into an AVI.
void BM_FfmpegMux(benchmark::State& state)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg not installed");
        return;
    }
    ScratchDir dir;
    {
        // The inner scope closes both streams, so everything is flushed to disk before ffmpeg
        // opens the files.
        const Material& data = Data();
        std::ofstream frames(dir / "frames.bgr", std::ios::binary);
        std::ofstream sound(dir / "sound.pcm", std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            frames << data.frames[static_cast<std::size_t>(i) % data.frames.size()];
            sound << data.sound;
        }
    }
    // Raw files carry no header, so the size, rates and sample layout are spelled out here. They
    // repeat kWidth, kHeight and kAudioRate by hand and must change with them.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -r 60 -i '" +
        (dir / "frames.bgr").string() + "' -f s16le -ar 44100 -ac 2 -i '" + (dir / "sound.pcm").string() +
        "' -c:v rawvideo -c:a pcm_s16le '" + (dir / "ffmpeg.avi").string() + "'";
    for (auto _ : state) {
        // The measured time includes starting the shell and ffmpeg, once an iteration.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(dir / "ffmpeg.avi");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * kFrames * (std::int64_t{kFrameBytes} + kAudioPerFrame * 4));
}

} // namespace

// Writing 110 MB a run is dominated by the page cache and shared with whatever else runs:
// several runs each.
BENCHMARK_CAPTURE(BM_Capture, uncompressed, 0u)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
// Real time is needed because ffmpeg works in a child process, whose CPU time isn't the
// benchmark's own.
BENCHMARK(BM_FfmpegMux)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(BM_Capture, ffv1, TQMakeFourCC('F', 'F', 'V', '1'))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Capture, mjpeg, TQMakeFourCC('M', 'J', 'P', 'G'))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The example demo "aurora" played headless by the built player, recorded frame by frame:
// as a finished demo (the player with the archive appended), from the archive named with
// -i, and from the plain script beside its data files. A recording steps the demo clock by
// exactly one frame interval, so all three must show the same pictures, and no command of
// the script may fail.
#include "ChildProcess.h"
#include "protocol/TQTestStreams.h"
#include "support/FfmpegTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace pallomir::test;

namespace {

namespace fs = std::filesystem;

// Frame k shows the demo at (k - 1) / 60 s: 0 s, 3 s (logo and first orb), 10 s (inside the
// time-line modifier's show) and 12 s.
const std::vector<int> kFrames = {1, 181, 601, 721};
constexpr int kLastFrame = 721;

// The demo's files at the top of a folder, as the archive holds them.
std::vector<fs::path> DemoFiles()
{
    std::vector<fs::path> files = {SourcePath("examples/aurora/script.txt"),
                                   SourcePath("examples/music/demo-music.ogg")};
    for (const auto& entry : fs::directory_iterator(SourcePath("examples/aurora"))) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".fx") files.push_back(entry.path());
    }
    return files;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Recording {
    ChildResult result;
    fs::path dir;
};

// Runs the program with the recording options in a fresh folder below the current one.
Recording Record(const std::string& name, const std::string& program, std::vector<std::string> args)
{
    const fs::path home = fs::current_path();
    const fs::path dir = home / name;
    fs::create_directories(dir / "frames");
    const std::vector<std::string> recording = {
        "-s",           "-w",          "-dim",          "320",
        "240",          "-video",      "--video-codec", "ffv1",
        "--video-file", "capture.avi", "--frames",      std::to_string(kLastFrame),
        "--frames-dir", "frames"};
    args.insert(args.end(), recording.begin(), recording.end());
    fs::current_path(dir);
    Recording run{RunChild(program, args, "player"), dir};
    fs::current_path(home);
    return run;
}

std::string FramePath(const Recording& run, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", k);
    return (run.dir / "frames" / name).string();
}

// The frame's pixels as rgb24, top row first.
std::string Pixels(const Recording& run, int k)
{
    return RunCommand("ffmpeg -v error -i '" + FramePath(run, k) + "' -f rawvideo -pix_fmt rgb24 -");
}

int LargestDifference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest =
            std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return largest;
}

// The recorded frame k (from 1) decoded by ffmpeg, as rgb24.
std::string RecordedPixels(const Recording& run, int k)
{
    return RunCommand("ffmpeg -v error -i '" + (run.dir / "capture.01.avi").string() +
                      "' -vf 'select=eq(n\\," + std::to_string(k - 1) +
                      ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

} // namespace

TEST(ExampleDemo, PlaysToTheSameFramesAsFinishedDemoFromItsArchiveAndFromThePlainScript)
{
    SKIP_WITHOUT_FFMPEG();
    // A recording takes its sound from the music itself, not from a sound card.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> pack = {"create", "--solid", "aurora.rar"};
    fs::create_directories("plain");
    for (const fs::path& file : DemoFiles()) {
        pack.push_back(file.string());
        fs::copy_file(file, fs::path("plain") / file.filename());
    }
    ASSERT_EQ(RunChild(PackTool(), pack, "pack").exitCode, 0) << ReadFile("pack.err");
    ASSERT_EQ(RunChild(PackTool(), {"demo", PlayerBinary(), "aurora.rar", "aurora"}, "pack").exitCode, 0)
        << ReadFile("pack.err");
    const std::string archive = (fs::current_path() / "aurora.rar").string();

    // The plain script reads its data files from the current folder: it runs where they are.
    fs::rename("plain", "run-plain");
    const std::vector<Recording> runs = {
        Record("run-demo", (fs::current_path() / "aurora").string(), {}),
        Record("run-rar", PlayerBinary(), {"-i", "FILE", archive}),
        Record("run-plain", PlayerBinary(), {"-i", "FILE", "script.txt"}),
    };
    for (const Recording& run : runs) {
        SCOPED_TRACE(run.dir.filename().string());
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(run.result.err.find("An exception occurred"), std::string::npos) << run.result.err;
        for (const int k : kFrames)
            EXPECT_TRUE(fs::exists(FramePath(run, k))) << k;
        EXPECT_FALSE(fs::exists(FramePath(run, kLastFrame + 1)));
        const std::string errors = ReadFile(run.dir / "Error.log");
        EXPECT_EQ(Lower(errors).find("failed"), std::string::npos) << errors;
    }
    for (const int k : kFrames) {
        SCOPED_TRACE(k);
        const std::string reference = Pixels(runs[0], k);
        ASSERT_EQ(reference.size(), 320u * 240u * 3u);
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_LE(LargestDifference(reference, Pixels(runs[i], k)), 2) << runs[i].dir.filename();
    }
    // The picture moves and is not empty: frames differ from one another, and the frame in
    // the middle of the show has both dark sky and bright light in it.
    EXPECT_GT(LargestDifference(Pixels(runs[0], 181), Pixels(runs[0], 601)), 40);
    const std::string middle = Pixels(runs[0], 601);
    const auto [dark, bright] = std::minmax_element(middle.begin(), middle.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    EXPECT_LT(static_cast<unsigned char>(*dark), 40);
    EXPECT_GT(static_cast<unsigned char>(*bright), 160);

    // ffmpeg reads the recording as the player made it: every frame at 60 a second, the
    // sound as long as the pictures, and the pictures the device rendered.
    const std::string avi = (runs[0].dir / "capture.01.avi").string();
    auto video = ProbeStream(avi, "v:0");
    EXPECT_EQ(video["width"], "320");
    EXPECT_EQ(video["height"], "240");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(kLastFrame));
    auto audio = ProbeStream(avi, "a:0");
    EXPECT_EQ(audio["channels"], "2");
    const double rate = std::atof(audio["sample_rate"].c_str());
    ASSERT_GT(rate, 0.0);
    const double soundFrames = static_cast<double>(DecodeAudio(avi).size()) / 4.0;
    EXPECT_NEAR(soundFrames / rate, kLastFrame / 60.0, 1.0 / 60.0);
    for (const int k : {1, 601}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(LargestDifference(Pixels(runs[0], k), RecordedPixels(runs[0], k)), 0);
    }
}

// The 3D example demo "orbit" recorded headless by the built player from its plain script:
// no command may fail, the lossless video holds the very pictures the player drew, the scene
// moves from frame to frame, and one frame matches its golden picture.
#include "ChildProcess.h"
#include "GfxTestSupport.h"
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

// Both sizes go to the player's -dim option, into the expected byte count of a decoded frame and
// to the golden comparison.
constexpr int kWidth = 320, kHeight = 240;
// Frame k shows the demo at (k - 1) / 60 s.
const std::vector<int> kFrames = {61, 121, 181};
// Must reach the largest entry of kFrames, as the player stops here and later pictures would not
// exist.
constexpr int kLastFrame = 181;

// Numbers are padded to six digits and start at 1: k = 61 gives frames/frame-000061.png.
std::string FramePath(const fs::path& dir, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", k);
    return (dir / "frames" / name).string();
}

// Decodes to bare rgb24 bytes on standard output, three per pixel with no header, so results
// compare byte by byte.
std::string Pixels(const std::string& command)
{
    return RunCommand(command + " -f rawvideo -pix_fmt rgb24 -");
}

// Unequal sizes give 256, one more than two bytes can differ by, so an upper bound on the result
// fails. The casts matter where char is signed: 0xff against 0x00 must count as 255, not 1.
int LargestDifference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest =
            std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return largest;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

TEST(OrbitDemo, RecordsHeadlessWithoutAFailingCommandAndItsFramesAreThePlayersPictures)
{
    SKIP_WITHOUT_FFMPEG();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::current_path() / "orbit-run";
    // Pictures left by an earlier run could otherwise pass for those of this one.
    fs::remove_all(dir);
    fs::create_directories(dir / "frames");
    for (const fs::path& file :
         {SourcePath("examples/orbit/script.txt"), SourcePath("examples/orbit/orbit.qrn"),
          SourcePath("examples/music/demo-music.ogg")})
        fs::copy_file(file, dir / file.filename());
    // The child inherits the working directory, and RunChild writes and reads its output files
    // there. So the directory changes back only after the call, yet before the first ASSERT can
    // leave the test.
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    const ChildResult run =
        RunChild(PlayerBinary(),
                 {"-i", "FILE", "script.txt", "-s", "-w", "-dim", std::to_string(kWidth),
                  std::to_string(kHeight), "-video", "--video-codec", "ffv1", "--video-file", "capture.avi",
                  "--frames", std::to_string(kLastFrame), "--frames-dir", "frames"},
                 "player");
    fs::current_path(home);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("An exception occurred"), std::string::npos) << run.err;
    const std::string errors = ReadFile(dir / "Error.log");
    EXPECT_EQ(Lower(errors).find("fail"), std::string::npos) << errors;
    EXPECT_EQ(Lower(errors).find("error"), std::string::npos) << errors;

    std::vector<std::string> frames;
    for (const int k : kFrames) {
        SCOPED_TRACE(k);
        const std::string drawn = Pixels("ffmpeg -v error -i '" + FramePath(dir, k) + "'");
        ASSERT_EQ(drawn.size(), std::size_t(kWidth) * kHeight * 3);
        // The select filter counts from 0 while picture files count from 1, so picture 61 is n =
        // 60.
        const std::string recorded =
            Pixels("ffmpeg -v error -i '" + (dir / "capture.01.avi").string() + "' -vf 'select=eq(n\\," +
                   std::to_string(k - 1) + ")' -frames:v 1");
        EXPECT_LE(LargestDifference(drawn, recorded), 2);
        frames.push_back(drawn);
    }
    // The camera flies and the moons circle: every frame differs clearly from the next.
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(LargestDifference(frames[i - 1], frames[i]), 60) << i;

    std::string rgba;
    // The golden comparison takes four channels, so each pixel gets an opaque alpha byte: 230400
    // bytes become 307200. Index 1 is frame 121.
    for (std::size_t i = 0; i < frames[1].size(); i += 3)
        rgba += frames[1].substr(i, 3) + '\xff';
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(
        "orbit_frame_121", kWidth, kHeight, std::vector<std::uint8_t>(rgba.begin(), rgba.end()), 3, &message))
        << message;
}

/*
 * Runs the player in two ways: as a separate process through RunPlayer, judged by its exit code,
 * error output and files, and inside this process through CPallomir, judged by frame counts and
 * clock readings. In-process runs follow a fixed order: the command line is parsed, the
 * TQLinuxOptions are handed over, the engine or display is initialised, and then frames are drawn
 * singly or by RenderLoop. Headless comes first in both cases because it changes the environment
 * that the display code starts from.
 */
#include "DemoSys/CTQTimeLine.h"
#include "engine/core/Core.h"
#include "shell/CPallomir.h"
#include "shell/CPallomirDisplay.h"
#include "shell/PlayerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using pallomir::test::ReadFile;
using pallomir::test::RunPlayer;
using pallomir::test::WriteFile;

namespace {

// The player renders offscreen, whatever screen the test machine has.
void Headless()
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

// PNG stores its numbers with the highest byte first. The bytes 00 00 01 40 give 1 * 256 + 64 =
// 320. Each char is cast to uint8_t first, because a signed char above 0x7F would otherwise spread
// its sign bit over the higher bytes. The string must reach at least to at + 3.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Returns what the command prints to standard output. If the pipe cannot be opened the result is
// empty, and the command's exit status is dropped. Lines longer than the buffer arrive in pieces
// and are joined again.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

} // namespace

TEST(DisplayRun, ARecordingRunWritesA60FpsAviOfTheRenderedFrames)
{
    Headless();
    WriteFile("script.txt", "");
    std::filesystem::create_directory("rec");
    const auto r =
        RunPlayer({"-s", "-w", "-dim", "320", "200", "-i", "FILE", "script.txt", "-video", "--frames", "12",
                   "--video-file", "rec/demo.avi", "--save-frame", "4", "four.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The player puts a number into the name it was given, so demo.avi is looked for as
    // demo.01.avi.
    ASSERT_TRUE(std::filesystem::exists("rec/demo.01.avi")) << r.err;
    // Twelve frames of 320 x 200 with 3 bytes a pixel, plus the file's headers.
    EXPECT_GT(std::filesystem::file_size("rec/demo.01.avi"), 12u * 320u * 200u * 3u);

    const std::string png = ReadFile("four.png");
    // The 8-byte signature and the 8 bytes of the first chunk's length and type put the width at
    // offset 16 and the height at 20, so 24 bytes are needed before reading them.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), 320u);
    EXPECT_EQ(BigEndian32(png, 20), 200u);

    // Skipping returns from the test here; the checks above have already run without ffprobe.
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    const std::string probe =
        Capture("ffprobe -v error -select_streams v:0 -show_entries "
                "stream=width,height,r_frame_rate,nb_frames -of compact=p=0 rec/demo.01.avi");
    EXPECT_EQ(probe, "width=320|height=200|r_frame_rate=60/1|nb_frames=12\n");
}

TEST(DisplayRun, ARecordingThatCannotStartSaysSoInsteadOfBlamingTheDriver)
{
    Headless();
    WriteFile("script.txt", "");
    // The folder is not created by this test, so the recording has nowhere to put its file.
    const auto r = RunPlayer({"-s", "-w", "-dim", "320", "200", "-i", "FILE", "script.txt", "-video",
                              "--frames", "2", "--video-file", "missing-folder/demo.avi"});
    EXPECT_NE(r.err.find("The recording could not start: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("update DirectX"), std::string::npos) << r.err;
}

TEST(DisplayRun, TheEditorsInitEngineKeepsAnExistingEngineAndDrawFrameDraws)
{
    Headless();
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const char* w : {"pallomir", "-s", "-w", "-dim", "320", "200"})
        words.Add(Tolvark::Data::CTQString(w));
    ASSERT_EQ(app.ParseCommandLine(words), CPallomir::PARSE_OK);
    TQLinuxOptions options;
    options.saveFrame = 1;
    options.saveFramePath = "df.png";
    app.SetLinuxOptions(options);

    EXPECT_FALSE(app.HasEngine());
    app.DrawFrame(false); // nothing to draw with yet
    ASSERT_TRUE(app.InitEngine());
    // These pointers are compared after the second InitEngine, to show that it succeeds by keeping
    // the engine and device instead of rebuilding them.
    quarn::Engine* engine = app.GetDisplay().engine.get();
    pallomir::gfx::Device* device = quarn::Core::Instance().GetDevice();
    ASSERT_TRUE(app.InitEngine());
    EXPECT_EQ(app.GetDisplay().engine.get(), engine);
    EXPECT_EQ(quarn::Core::Instance().GetDevice(), device);
    EXPECT_TRUE(quarn::Core::Instance().IsEditorMode());

    app.DrawFrame(false);
    app.DrawFrame(true);
    // DrawFrame was called three times, but the call made before InitEngine does not count as a
    // presented frame.
    EXPECT_EQ(app.GetDisplay().framesPresented, 2);
    EXPECT_FALSE(quarn::Core::Instance().IsInScene());
    EXPECT_EQ(BigEndian32(ReadFile("df.png"), 16), 320u);
}

namespace {

// A player made in this process, headless, with a short time line of its own.
struct ShortDemo {
    CPallomir app;

    // Leaves the display ready and the clock stopped, so that a test can start it or not. The
    // extra words go after the basic command line. The length is set once InitDisplay has run.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    ShortDemo(int lengthMs, const TQLinuxOptions& options, const std::vector<const char*>& extra = {})
    {
        Headless();
        Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
        for (const char* w : {"pallomir", "-s", "-w", "-dim", "320", "200"})
            words.Add(Tolvark::Data::CTQString(w));
        for (const char* w : extra)
            words.Add(Tolvark::Data::CTQString(w));
        EXPECT_EQ(app.ParseCommandLine(words), CPallomir::PARSE_OK);
        app.SetLinuxOptions(options);
        EXPECT_TRUE(app.InitDisplay(false));
        app.GetCurTimeLine()->SetLength(lengthMs);
    }
    // The provider's own clock stands in for the music, which needs a script to load it.
    void StartClock()
    {
        // The time source is selected before it is started, so Start acts on the provider's own
        // clock.
        app.GetTimerProvider().SetSelector(1);
        app.GetTimerProvider().Start();
    }
};

} // namespace

TEST(DisplayRun, TheDemoEndsAtTheEndOfItsTimeLine)
{
    ShortDemo demo(150, TQLinuxOptions{});
    demo.StartClock();
    demo.app.RenderLoop();
    EXPECT_FALSE(demo.app.IsRunning());
    std::int32_t t = 0;
    demo.app.GetTimerProvider().GetTime(t);
    EXPECT_GE(t, 150);
    // At most one frame per refresh interval: 150 ms hold about nine 60 Hz frames.
    EXPECT_GT(demo.app.GetDisplay().framesPresented, 0);
    // Twenty leaves room over the expected nine while still catching a loop that draws without
    // pacing.
    EXPECT_LE(demo.app.GetDisplay().framesPresented, 20);
}

TEST(DisplayRun, LoopDemoStartsTheTimeLineAgain)
{
    TQLinuxOptions options;
    options.loop = true;
    options.frames = 40; // far more than 100 ms of frames: only looping gets there
    ShortDemo demo(100, options);
    EXPECT_TRUE(demo.app.IsLoopDemo());
    demo.StartClock();
    demo.app.RenderLoop();
    EXPECT_EQ(demo.app.GetDisplay().framesPresented, 40);
    std::int32_t t = 0;
    demo.app.GetTimerProvider().GetTime(t);
    // Forty frames at 60 Hz take about 667 ms, so a reading under 200 shows that the clock was set
    // back at the end of the time line.
    EXPECT_LT(t, 200);
}

TEST(DisplayRun, ARecordingStepsTheClockOneFrameAtATimeAndEndsWithTheTimeLine)
{
    TQLinuxOptions options;
    options.videoFile = "short.avi";
    ShortDemo demo(200, options, {"-video"});
    // The clock never runs: a recording moves it by itself.
    demo.app.RenderLoop();
    // Frames at 0, 16, 33, ... 183 ms: twelve lie inside [0, 200).
    EXPECT_EQ(demo.app.GetDisplay().framesPresented, 12);
    // Frame n is due at n * 1000 / 60 ms. After frames 0 to 11 the next time is 12 * 1000 / 60 =
    // 200, which equals the length and ends the run.
    EXPECT_EQ(demo.app.GetDisplay().engine->GetCaptureTimeMs(), 200);
}

TEST(DisplayRun, WhileTheClockStandsStillNothingIsDrawnUntilTheTimeLimit)
{
    TQLinuxOptions options;
    // The time line of 10000 ms cannot end while its clock stands still, so this limit of one
    // second is what stops the loop.
    options.seconds = 1;
    ShortDemo demo(10000, options);
    demo.app.RenderLoop(); // the music clock was never started
    EXPECT_EQ(demo.app.GetDisplay().framesPresented, 0);
    EXPECT_FALSE(demo.app.IsRunning());
}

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

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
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
    const auto r = RunPlayer({"-s", "-w", "-dim", "320", "200", "-i", "FILE", "script.txt", "-video", "--frames", "12",
                              "--video-file", "rec/demo.avi", "--save-frame", "4", "four.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists("rec/demo.01.avi")) << r.err;
    // Twelve frames of 320 x 200 with 3 bytes a pixel, plus the file's headers.
    EXPECT_GT(std::filesystem::file_size("rec/demo.01.avi"), 12u * 320u * 200u * 3u);

    const std::string png = ReadFile("four.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), 320u);
    EXPECT_EQ(BigEndian32(png, 20), 200u);

    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    const std::string probe = Capture("ffprobe -v error -select_streams v:0 -show_entries "
                                      "stream=width,height,r_frame_rate,nb_frames -of compact=p=0 rec/demo.01.avi");
    EXPECT_EQ(probe, "width=320|height=200|r_frame_rate=60/1|nb_frames=12\n");
}

TEST(DisplayRun, TheEditorsInitEngineKeepsAnExistingEngineAndDrawFrameDraws)
{
    Headless();
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const char* w : {"pallomir", "-s", "-w", "-dim", "320", "200"}) words.Add(Tolvark::Data::CTQString(w));
    ASSERT_EQ(app.ParseCommandLine(words), CPallomir::PARSE_OK);
    TQLinuxOptions options;
    options.saveFrame = 1;
    options.saveFramePath = "df.png";
    app.SetLinuxOptions(options);

    EXPECT_FALSE(app.HasEngine());
    app.DrawFrame(false); // nothing to draw with yet
    ASSERT_TRUE(app.InitEngine());
    quarn::Engine* engine = app.GetDisplay().engine.get();
    pallomir::gfx::Device* device = quarn::Core::Instance().GetDevice();
    ASSERT_TRUE(app.InitEngine());
    EXPECT_EQ(app.GetDisplay().engine.get(), engine);
    EXPECT_EQ(quarn::Core::Instance().GetDevice(), device);
    EXPECT_TRUE(quarn::Core::Instance().IsEditorMode());

    app.DrawFrame(false);
    app.DrawFrame(true);
    EXPECT_EQ(app.GetDisplay().framesPresented, 2);
    EXPECT_FALSE(quarn::Core::Instance().IsInScene());
    EXPECT_EQ(BigEndian32(ReadFile("df.png"), 16), 320u);
}

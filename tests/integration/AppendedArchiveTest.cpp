// Data files of a demo played from the archive appended to the executable: readable while
// the script runs, refused cleanly once the listener has let the executable go.
#include "ChildProcess.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using pallomir::test::PackTool;
using pallomir::test::ReadFile;
using pallomir::test::RecordingPresenter;
using pallomir::test::RunChild;
using pallomir::test::ScriptToken;
using pallomir::test::WriteFile;
using Tolvark::DemoSys::CTQStreamDispatcher;

namespace {

namespace fs = std::filesystem;

// Not a real picture: the tests compare bytes and decode nothing.
const std::string kData = "the bytes of a picture";

// A demo executable "demo.bin": any prefix will do for a player run in-process.
std::string MakeDemo(const std::vector<std::string>& packFlags)
{
    // The text token comes before msg, which shows it in its box.
    WriteFile("script.txt", ScriptToken("from the archive", 3) + ScriptToken("msg", 1));
    WriteFile("picture.jpg", kData);
    std::vector<std::string> args = {"create"};
    // With no flags the tool packs in its default way, which the test labels "compressed".
    args.insert(args.end(), packFlags.begin(), packFlags.end());
    args.insert(args.end(), {"demo.rar", "script.txt", "picture.jpg"});
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(RunChild(PackTool(), args, "pack").exitCode, 0) << ReadFile("pack.err");
    // The stub is no program strip could work on: it goes in as it is.
    WriteFile("stub", std::string(1000, 'P'));
    EXPECT_EQ(
        RunChild(PackTool(), {"demo", "--keep-symbols", "stub", "demo.rar", "demo.bin"}, "pack").exitCode, 0);
    return (fs::current_path() / "demo.bin").string();
}

// Reads a file through the dispatcher and copies its bytes before Close. No data gives an empty
// string, so a failed open and an empty file look alike here.
std::string OpenWhole(const char* name)
{
    CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
    dispatcher.Open(name);
    std::string bytes;
    if (dispatcher.GetData())
        bytes.assign(dispatcher.GetData(), static_cast<std::size_t>(dispatcher.GetDataLength()));
    dispatcher.Close();
    return bytes;
}

class AppendedArchive : public ::testing::Test {
protected:
    // The dispatcher is one instance for the whole process, so without the reset its source would
    // carry over into the next test.
    void TearDown() override { CTQStreamDispatcher::Instance().Reset(); }
};

} // namespace

TEST_F(AppendedArchive, DataFilesOpenWhileTheScriptRunsAndFailCleanlyAfterwards)
{
    // Stored, default and solid archives each go through the same checks.
    for (const auto& flags : std::vector<std::vector<std::string>>{{"--store"}, {}, {"--solid"}}) {
        SCOPED_TRACE(flags.empty() ? "compressed" : flags[0]);
        const std::string demo = MakeDemo(flags);
        RecordingPresenter boxes;
        std::string duringScript;
        // The box is presented while msg is being carried out, so this read happens with the
        // script still running.
        boxes.onPresent = [&](const Tolvark::GUI::TQMessageBoxRequest&) {
            duringScript = OpenWhole("picture.jpg");
        };
        {
            CPallomir app;
            app.SetExecutablePath(demo);
            app.Run();
            EXPECT_EQ(boxes.Bodies(),
                      std::vector<std::string>{"The message just sent was: 'from the archive'"});
            EXPECT_EQ(duringScript, kData);

            CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
            EXPECT_EQ(dispatcher.GetSourceKind(), CTQStreamDispatcher::SOURCE_MEMORY_RAR);
            for (const char* name : {"picture.jpg", "script.txt", "missing.png"}) {
                SCOPED_TRACE(name);
                // Open returns non-null even when it has nothing to give; the failure shows as
                // null data, length 0 and a stream already at its end. Names that were in the
                // archive and one that never was must behave the same. MakeDemo also left the
                // first two as loose files, and the data must stay null even so.
                EXPECT_NE(dispatcher.Open(name), nullptr);
                EXPECT_EQ(dispatcher.GetData(), nullptr);
                EXPECT_EQ(dispatcher.GetDataLength(), 0);
                CTQStreamDispatcher::StreamPtr stream;
                dispatcher.GetStream(stream);
                ASSERT_TRUE(stream);
                char byte = 0;
                EXPECT_EQ(stream->Read(&byte, 1), 0);
                EXPECT_TRUE(stream->IsEOF());
            }
        }
        // A second run in the same process maps the executable again and reads afresh.
        duringScript.clear();
        CPallomir again;
        again.SetExecutablePath(demo);
        again.Run();
        // The string was emptied before this run, so a match can only come from the second read.
        EXPECT_EQ(duringScript, kData);
        // TearDown runs only after the last packing, so each pass resets the dispatcher itself
        // before the next one builds a new demo.bin.
        CTQStreamDispatcher::Instance().Reset();
    }
}

TEST_F(AppendedArchive, ARarFileOnDiskStaysReadableAfterTheScript)
{
    // The returned path is not needed: the demo.rar made on the way is what gets played.
    MakeDemo({"--solid"});
    RecordingPresenter boxes;
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const char* w : {"pallomir", "pallomir", "-s", "-w", "-i", "FILE", "demo.rar"})
        words.Add(Tolvark::Data::CTQString(w));
    ASSERT_EQ(app.ParseCommandLine(words), 0);
    app.Run();
    EXPECT_EQ(boxes.Bodies(), std::vector<std::string>{"The message just sent was: 'from the archive'"});
    // Unlike the appended archive, this source still delivers after Run has returned, and it finds
    // names regardless of case.
    EXPECT_EQ(OpenWhole("picture.jpg"), kData);
    EXPECT_EQ(OpenWhole("PICTURE.JPG"), kData);
}

/*
 * Feeds word lists to the command line parser inside the test process and checks the returned
 * code, the recorded boxes, the application's settings and the files left in the current
 * directory. A small fixture pairs a box recorder with an application whose executable is a stub
 * without an archive, so that no case depends on the test binary. Later tests follow the chosen
 * input source on to the argument stack or to an archive appended to the executable. Render size
 * and fullscreen mode are globals, so they outlive a single application object.
 */
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "shell/TQProcessEntry.h"

#include "Data/Exceptions/CTQFileNotFoundException.h"
#include "IO/CTQLog.h"
#include "IO/ITQSeekableStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using pallomir::test::ReadFile;
using pallomir::test::RecordingPresenter;
using pallomir::test::WriteFile;
using Tolvark::Data::CTQArray;
using Tolvark::Data::CTQString;

namespace {

// Puts two program words in front, so the options start at index 2: {"-i", "FILE"} becomes four
// words with "-i" third.
CTQArray<CTQString> Words(const std::vector<std::string>& args)
{
    CTQArray<CTQString> words;
    words.Add(CTQString("pallomir"));
    words.Add(CTQString("./pallomir"));
    for (const std::string& a : args)
        words.Add(CTQString(a));
    return words;
}

// An application object whose executable carries no archive.
struct App {
    App()
    {
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // \x7f escape. The eight closing zeros also make the last four bytes an archive length of
        // 0, which counts as no archive.
        WriteFile("plain.bin", std::string("\x7f"
                                           "ELF",
                                           4) +
                                   std::string(8, '\0'));
        app.SetExecutablePath("plain.bin");
    }
    int Parse(const std::vector<std::string>& args) { return app.ParseCommandLine(Words(args)); }
    RecordingPresenter boxes;
    CPallomir app;
};

// Closes the logs before reading, so that the file holds what was written up to this call.
std::string ErrorLog()
{
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return ReadFile("Error.log");
}

} // namespace

TEST(Options, UsageTextKeepsItsStoredLayout)
{
    const std::string usage = CPallomir::GetUsageText();
    EXPECT_EQ(usage.rfind(" [-i stream option] [-s] [-w] [-h] \r\n [-wh handle]", 0), 0u);
    // The tail is 38 characters: 8 spaces, 20 of text, CR and LF, then 8 spaces with no line end
    // after them.
    EXPECT_EQ(usage.substr(usage.size() - 38), "        Examples: 2, 4 or 8.\r\n        ");
    int lines = 0;
    int trailingSpace = 0;
    // Visits each line feed, requires a carriage return before it, and looks one character further
    // back to count lines that end in a space.
    for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1)) {
        ASSERT_EQ(usage[at - 1], '\r');
        ++lines;
        if (usage[at - 2] == ' ') ++trailingSpace;
    }
    EXPECT_EQ(lines, 31);
    EXPECT_EQ(trailingSpace, 4);
    EXPECT_NE(usage.find("\r\n        Defaults to .\\plugins\r\n"), std::string::npos);
    EXPECT_NE(usage.find("from fullscreen \r\n        to windowed.\r\n"), std::string::npos);
    EXPECT_NE(usage.find("in the resaterization stage. \r\n"), std::string::npos);
}

TEST(Options, UsageBoxIsAPlainBoxWithTheExecutablePath)
{
    App a;
    a.app.SetExecutablePath("/opt/demo/pallomir");
    a.app.ShowUsage();
    ASSERT_EQ(a.boxes.boxes.size(), 1u);
    EXPECT_TRUE(a.boxes.boxes[0].plain);
    EXPECT_EQ(a.boxes.boxes[0].caption, "Demosystem options");
    // The space after the path and the one that begins the usage text give two in a row.
    EXPECT_EQ(a.boxes.boxes[0].body, std::string("Usage: /opt/demo/pallomir ") + CPallomir::GetUsageText());
}

TEST(Options, HelpAndDumpWinBeforeAnyOtherOption)
{
    // Both -dim and -ratio lack their arguments here and would show a box if handled in order; the
    // result 1 without a box shows that help is looked for first.
    App a;
    EXPECT_EQ(a.Parse({"-dim", "-ratio", "-H"}), 1);
    EXPECT_EQ(a.Parse({"-i", "NET", "0", "/?"}), 1);
    EXPECT_TRUE(a.boxes.boxes.empty());
    // With both present, -DUMP ahead of -h gives 2. The stub has no archive, yet demo.rar is still
    // created, with zero bytes.
    EXPECT_EQ(a.Parse({"-w", "-DUMP", "-h"}), 2);
    EXPECT_TRUE(std::filesystem::exists("demo.rar"));
    EXPECT_EQ(std::filesystem::file_size("demo.rar"), 0u);
    EXPECT_TRUE(a.boxes.boxes.empty());
}

TEST(Options, EveryOptionErrorShowsItsMessage)
{
    // The result does not follow from the message alone: some rejected values give 1, while others
    // show their box and still give 0. Port 70000 lies above the 16-bit limit of 65535, and port 0
    // is refused too.
    struct Case {
        std::vector<std::string> args;
        std::string body;
        int result;
    } cases[] = {
        {{"-i"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "FILE"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "NET", "0"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "net", "70000"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "NET", "port"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "TAPE", "x"}, "Option -i: Invalid arguments.", 1},
        {{"-i", std::string(20, 'F'), "x"}, "Option -i: Invalid arguments.", 1},
        {{"-i", "FILE", std::string(256, 'p')}, "Option -i: Invalid arguments.", 1},
        {{"-wh"}, "You have to specify a valid window handle after the -wh option.", 0},
        {{"-pl"}, "You have to specify a valid plugin dir after the -pl option.", 0},
        {{"-dim", "800"}, "Option -dim: Insufficient arguments.", 1},
        {{"-ratio"}, "Option -ratio: Insufficient arguments.", 1},
        {{"-ratio", ":9"}, "Option -ratio: argument such as 16:9 expected.", 0},
        {{"-ratio", "169"}, "Option -ratio: argument such as 16:9 expected.", 0},
        {{"-ratio", "16:0"}, "Option -ratio: argument such as 16:9 expected.", 0},
        {{"-multisampling", "-2"}, "Option -multisampling: expected a positive integer as argument.", 0},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with no boxes and default settings, so exactly one
        // box must come from this parse.
        App a;
        EXPECT_EQ(a.Parse(c.args), c.result) << c.body;
        ASSERT_EQ(a.boxes.boxes.size(), 1u) << c.body;
        EXPECT_EQ(a.boxes.boxes[0].body, c.body);
        EXPECT_EQ(a.boxes.boxes[0].caption, "");
        EXPECT_EQ(a.boxes.boxes[0].kind, 0);
        // A rejected argument leaves the defaults alone; "16:0" in particular must not reach the
        // ratio as a division by zero.
        EXPECT_FLOAT_EQ(a.app.GetAspectRatio(), 4.0f / 3.0f);
        EXPECT_EQ(a.app.GetMultiSampling(), 4);
    }
}

TEST(Options, OptionsSetTheirValues)
{
    // The directory has to exist before the parse, because -pl does not take over a missing one,
    // as the second application shows.
    std::filesystem::create_directory("plugs");
    App a;
    // Options match in either case, and the unknown last one is passed over without a box or an
    // error result.
    EXPECT_EQ(a.Parse({"-W", "-s", "-wh", "77", "-dim", "800", "600", "-ratio", "16:9", "-multisampling", "0",
                       "-video", "-pl", "plugs/", "-noseh", "-unknown"}),
              0);
    EXPECT_TRUE(a.boxes.boxes.empty());
    EXPECT_FALSE(g_bFullScreen);
    EXPECT_FALSE(a.app.GetShowSettings());
    EXPECT_EQ(a.app.GetWindowHint(), 77);
    EXPECT_EQ(g_wRenderWidth, 800);
    EXPECT_EQ(g_wRenderHeight, 600);
    EXPECT_EQ(a.app.GetAspectRatio(), static_cast<float>(16.0 / 9.0));
    EXPECT_EQ(a.app.GetMultiSampling(), 0);
    EXPECT_TRUE(a.app.IsVideo());
    EXPECT_EQ(a.app.GetPluginDir().Str(), "plugs/");

    App b;
    EXPECT_EQ(b.Parse({"-pl", "missing-dir"}), 0);
    EXPECT_NE(b.app.GetPluginDir().Str(), "missing-dir");
}

TEST(Options, WindowHandleBelowOneIsLoggedAndEndsTheParse)
{
    App a;
    // A value below 1 goes to the log, unlike a missing value, which shows a box. The -w behind it
    // is not reached, so the global fullscreen flag has to be true beforehand and stay so.
    EXPECT_EQ(a.Parse({"-wh", "0", "-w"}), 1);
    EXPECT_TRUE(a.boxes.boxes.empty());
    EXPECT_TRUE(g_bFullScreen);
    EXPECT_NE(ErrorLog().find("Handle '0' can not be used!\r\nUsage: pallomir"), std::string::npos);
}

TEST(Options, WaitForProcessAttachShowsItsBox)
{
    App a;
    EXPECT_EQ(a.Parse({"-waitforprocessattach"}), 0);
    ASSERT_EQ(a.boxes.boxes.size(), 1u);
    EXPECT_EQ(a.boxes.boxes[0].caption, "Thy bidding is my shelter");
    EXPECT_EQ(a.boxes.boxes[0].body, "I am ready when you are");
}

TEST(Options, DebugWritesItsLineAndTheMachineToDebugLog)
{
    WriteFile("script.txt", "");
    App a;
    // -dbg stands before -i, so debug logging is already on when the input source reports itself.
    EXPECT_EQ(a.Parse({"-dbg", "-i", "FILE", "script.txt"}), 0);
    EXPECT_TRUE(a.app.IsDebug());
    Tolvark::IO::CTQLog::Instance().CloseAll();
    const std::string debug = ReadFile("Debug.log");
    const auto enabled = debug.find("[Pallomir] Debug mode enabled!\r\n");
    ASSERT_NE(enabled, std::string::npos);
    // The machine follows the line; what the construction wrote before went nowhere.
    const auto memory = debug.find("Available physical memory:\t");
    EXPECT_GT(memory, enabled);
    EXPECT_EQ(debug.find("Available physical memory:\t", memory + 1), std::string::npos);
    EXPECT_NE(debug.find("Input has been set to file stream. Reading from script.txt\r\n"),
              std::string::npos);
}

TEST(InputSource, FileScriptBecomesTheSeekableCommandInput)
{
    // The size 4 counts "ab", the type digit and the size digit itself: 2 + 1 + 1.
    WriteFile("script.txt", "4;3;ab;");
    App a;
    EXPECT_EQ(a.Parse({"-i", "file", "script.txt"}), 0);
    ASSERT_NE(a.app.GetCommandInput(), nullptr);
    EXPECT_EQ(a.app.GetReplyOutput(), nullptr);
    EXPECT_NE(dynamic_cast<Tolvark::IO::ITQSeekableStream*>(a.app.GetCommandInput()), nullptr);
    // Parsing only opens the script; its token reaches the stack when the application runs.
    a.app.Run();
    ASSERT_EQ(a.app.GetArgumentStack().Size(), 1u);
    EXPECT_EQ(a.app.GetArgumentStack().Top().Str(), "ab");
    a.app.GetArgumentStack().Clear();
}

TEST(InputSource, UpperCaseRarPathIsReadAsAnArchive)
{
    // Not a RAR file: read as an archive it holds no "script.txt" and yields nothing.
    WriteFile("DEMO.RAR", "4;3;ab;");
    App a;
    EXPECT_EQ(a.Parse({"-i", "FILE", "DEMO.RAR"}), 0);
    ASSERT_NE(a.app.GetCommandInput(), nullptr);
    a.app.Run();
    EXPECT_TRUE(a.app.GetArgumentStack().IsEmpty());
}

TEST(InputSource, MissingScriptFileThrows)
{
    App a;
    // The exception leaves the parser instead of becoming an option box, so a caller has to catch
    // it.
    EXPECT_THROW(a.Parse({"-i", "FILE", "nothing.txt"}), Tolvark::Data::Exceptions::CTQFileNotFoundException);
}

TEST(InputSource, AppendedArchiveNeedsAPositiveLengthThatFits)
{
    // The last four bytes are a signed little-endian length: 5 selects "ARCHI", four ff bytes mean
    // -1, and 00 10 00 00 means 4096, more than the 14 bytes of the file. The explicit count keeps
    // the zero bytes in the string.
    struct Case {
        std::string tail;
        bool found;
    } cases[] = {
        {std::string("\x05\x00\x00\x00", 4), true},
        {std::string("\x00\x00\x00\x00", 4), false},
        {std::string("\xff\xff\xff\xff", 4), false},
        {std::string("\x00\x10\x00\x00", 4), false},
    };
    for (const Case& c : cases) {
        WriteFile("player.bin", "ELF..ARCHI" + c.tail);
        RecordingPresenter boxes;
        CPallomir app;
        app.SetExecutablePath("player.bin");
        app.DumpArchive();
        EXPECT_EQ(ReadFile("demo.rar"), c.found ? "ARCHI" : "");
        EXPECT_EQ(boxes.Bodies(), c.found ? std::vector<std::string>{"Dumped demo.rar. 5 bytes written."}
                                          : std::vector<std::string>{});
        CPallomir run;
        run.SetExecutablePath("player.bin");
        // True means that no input source was found, hence the negation.
        EXPECT_EQ(run.SelectInputSource(), !c.found);
    }
}

TEST(ProcessEntry, PureCallThrowsOnceInstalled)
{
    TQInstallPureCallHandler();
    try {
        TQOnPureCall();
        FAIL() << "no exception";
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "Pure virtual function call!");
    }
}

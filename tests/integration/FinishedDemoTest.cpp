// Scripts packed by the packer and played by the player: from a RAR file named on the
// command line, and from the archive appended to a finished demo.
#include "ChildProcess.h"
#include "protocol/TQTestStreams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using pallomir::test::PackTool;
using pallomir::test::PlayerBinary;
using pallomir::test::ReadFile;
using pallomir::test::RunChild;
using pallomir::test::ScriptToken;
using pallomir::test::WriteFile;

namespace {

namespace fs = std::filesystem;

// A script that leaves traces on standard error and in both logs: a message box from
// "msg", a message token's box, and a command that fails.
void WriteDemoSources()
{
    // "msg" takes the only argument, so setparam finds an empty stack and fails, and nothing is
    // left over at the end. ExpectScriptEffects relies on both.
    WriteFile("script.txt", ScriptToken("Packed hello", 3) + ScriptToken("msg", 1) +
                                ScriptToken("A note from the script", 2) + ScriptToken("setparam", 1));
    // A data file large and repetitive enough for the compressor to matter; with a solid
    // archive the script can only be read after it has been decoded.
    std::string data;
    // The text repeats after 97 entries, which is every 863 bytes, and comes to about 178 KB.
    // Despite its name the file holds no image.
    for (int i = 0; i < 20000; ++i)
        data += "texel " + std::to_string(i % 97) + ";";
    WriteFile("angry.jpg", data);
}

// Checks one run of the script from WriteDemoSources. It reads the logs in the current directory,
// so it has to be called before another run changes them.
void ExpectScriptEffects(const pallomir::test::ChildResult& r)
{
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("The message just sent was: 'Packed hello'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[Message] "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A note from the script"), std::string::npos) << r.err;
    EXPECT_NE(ReadFile("Error.log").find("Error setting parameter: not enough arguments!\r\n"),
              std::string::npos);
    EXPECT_NE(ReadFile("Info.log").find("The message just sent was: 'Packed hello'"), std::string::npos);
    // These two must be absent: the first would mean that an argument was left on the stack, the
    // second that the script was not found in the archive.
    EXPECT_EQ(ReadFile("Error.log").find("Argument stack is not empty"), std::string::npos);
    EXPECT_EQ(ReadFile("Error.log").find("No script"), std::string::npos);
}

// One packer run: the flags go between "create" and the archive name, and the spelling of that
// name is itself part of the case.
struct PackCase {
    std::vector<std::string> flags;
    std::string archive;
};

} // namespace

TEST(FinishedDemo, PackedScriptPlaysFromARarFileInEveryPackingAndNameCase)
{
    WriteDemoSources();
    const std::vector<PackCase> cases = {
        {{"--store"}, "stored.rar"}, {{}, "compressed.rar"},
        {{"--solid"}, "solid.rar"},  {{"--store", "--solid"}, "stored-solid.rar"},
        {{"--solid"}, "SOLID.RAR"},  {{}, "Compressed.Rar"},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.archive);
        // Logs left by the previous case would otherwise satisfy the checks for this one.
        fs::remove("Error.log");
        fs::remove("Info.log");
        std::vector<std::string> args = {"create"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        // The script goes in after the large file, so in a solid archive the reader has to decode
        // angry.jpg before it reaches script.txt.
        args.insert(args.end(), {c.archive, "angry.jpg", "script.txt"});
        ASSERT_EQ(RunChild(PackTool(), args, "pack").exitCode, 0) << ReadFile("pack.err");
        ExpectScriptEffects(RunChild(PlayerBinary(), {"-s", "-w", "-i", "FILE", c.archive}));
    }
}

TEST(FinishedDemo, ArchiveWithoutScriptOrDamagedEndsWithoutACrash)
{
    WriteDemoSources();
    ASSERT_EQ(RunChild(PackTool(), {"create", "noscript.rar", "angry.jpg"}, "pack").exitCode, 0);
    ASSERT_EQ(RunChild(PackTool(), {"create", "whole.rar", "angry.jpg", "script.txt"}, "pack").exitCode, 0);
    const std::string whole = ReadFile("whole.rar");
    // The second half is lost, and with it the end of the archive, where the script was added
    // last.
    WriteFile("cut.rar", whole.substr(0, whole.size() / 2));
    for (const char* archive : {"noscript.rar", "cut.rar"}) {
        SCOPED_TRACE(archive);
        const auto r = RunChild(PlayerBinary(), {"-s", "-w", "-i", "FILE", archive});
        // A missing script does not change the exit code; it shows only in Error.log. A child
        // killed by a signal would give -1 here.
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err.find("An exception occurred"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("The message just sent was"), std::string::npos) << r.err;
        // The archive's name is part of the text, so the line logged for noscript.rar cannot pass
        // for that of cut.rar.
        EXPECT_NE(ReadFile("Error.log")
                      .find(std::string("No script: 'script.txt' is missing, empty or unreadable "
                                        "in the archive ") +
                            archive),
                  std::string::npos);
    }
}

TEST(FinishedDemo, MissingRarFileIsReportedAndTheRunEnds)
{
    // Unlike an archive without a script, a file that cannot be found is reported as an exception
    // on standard error, though the exit code is still 0.
    const auto r = RunChild(PlayerBinary(), {"-s", "-w", "-i", "FILE", "absent.RAR"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("[Pallomir.W32] An exception occurred. Terminating."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("absent.RAR"), std::string::npos) << r.err;
}

TEST(FinishedDemo, DemoExecutablePlaysItsAppendedScriptAndDumpsTheArchive)
{
    WriteDemoSources();
    // The source archive is not called demo.rar because the dump below writes that name, and the
    // comparison would then read a single file twice.
    ASSERT_EQ(RunChild(PackTool(), {"create", "--solid", "demo-src.rar", "angry.jpg", "script.txt"}, "pack")
                  .exitCode,
              0);
    ASSERT_EQ(RunChild(PackTool(), {"demo", PlayerBinary(), "demo-src.rar", "mydemo"}, "pack").exitCode, 0)
        << ReadFile("pack.err");
    const std::string demo = (fs::current_path() / "mydemo").string();

    ExpectScriptEffects(RunChild(demo, {"-s", "-w"}));
    // With no arguments at all the demo must still find and play its own script.
    ExpectScriptEffects(RunChild(demo, {}));
    // A demo far down a folder tree: its path is longer than any fixed buffer would hold.
    const fs::path deep = fs::current_path() / std::string(90, 'd') / std::string(90, 'e') / "mydemo";
    fs::create_directories(deep.parent_path());
    // copy_file does not create folders, hence the step before it. It carries the permissions
    // over, so the copy can be run.
    fs::copy_file("mydemo", deep);
    ExpectScriptEffects(RunChild(deep.string(), {"-s", "-w"}));

    const auto dump = RunChild(demo, {"-dump"});
    // A dump ends with exit code 1 even when it succeeds, so success is judged by the bytes
    // written and the message.
    EXPECT_EQ(dump.exitCode, 1);
    const std::string archive = ReadFile("demo-src.rar");
    EXPECT_EQ(ReadFile("demo.rar"), archive);
    EXPECT_NE(dump.err.find("Dumped demo.rar. " + std::to_string(archive.size()) + " bytes written."),
              std::string::npos)
        << dump.err;
    // The dumped archive is a packer archive again, and plays as a RAR file.
    EXPECT_EQ(RunChild(PackTool(), {"list", "demo.rar"}, "pack").exitCode, 0);
    ExpectScriptEffects(RunChild(PlayerBinary(), {"-s", "-w", "-i", "FILE", "demo.rar"}));
}

// Covers files whose last four bytes give no usable archive length. The player must then end with
// exit code 0 and print nothing, unlike the case where the length is plausible but the archive is
// not.
TEST(FinishedDemo, ExecutableWithoutAUsableAppendedArchiveEndsQuietly)
{
    const std::string player = ReadFile(PlayerBinary());
    ASSERT_FALSE(player.empty());
    // Builds the four-byte length that ends a demo, lowest byte first: 0xFFFFFFF0 becomes F0 FF FF
    // FF, which is -16 when read as a signed number.
    auto length = [](std::uint32_t n) {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
        return bytes;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", player},
        {"negative-length", player + length(0xFFFFFFF0u)},
        {"zero-length", player + length(0)},
        {"length-beyond-file", player + length(static_cast<std::uint32_t>(player.size() + 100))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteFile(name, bytes);
        // The file was written as plain data, so it needs the execute permission before it can be
        // started.
        fs::permissions(name, fs::perms::owner_all);
        const auto r = RunChild((fs::current_path() / name).string(), {"-s", "-w"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(FinishedDemo, AppendedLengthThatPointsAtNoArchiveEndsWithoutACrash)
{
    // The length is plausible, but the bytes it covers are the player's own code.
    std::string bytes = ReadFile(PlayerBinary());
    // The length written below is 4096, so the file must be larger than that for the length to be
    // plausible.
    ASSERT_GT(bytes.size(), 5000u);
    // The explicit count of 4 is needed because the first byte is zero: without it the string
    // would end there and nothing would be appended. Lowest byte first, these bytes read as
    // 0x1000, or 4096.
    bytes += std::string("\x00\x10\x00\x00", 4);
    WriteFile("fake-demo", bytes);
    fs::permissions("fake-demo", fs::perms::owner_all);
    const auto r = RunChild((fs::current_path() / "fake-demo").string(), {"-s", "-w"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("An exception occurred"), std::string::npos) << r.err;
    // The length is accepted this time, so the player goes on to look for the script and logs its
    // own path as the place where it found none.
    EXPECT_NE(ReadFile("Error.log")
                  .find("No script: 'script.txt' is missing, empty or unreadable in the archive "
                        "appended to " +
                        (fs::current_path() / "fake-demo").string()),
              std::string::npos);
}

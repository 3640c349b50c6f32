/*
 * Runs the built player as a separate process without a display and judges it by exit code,
 * captured output and files left behind. Boxes then arrive on the error stream as "[caption]
 * body", which is how their texts can be checked. The cases go from options that end the run
 * early, through archive dumping, to whole scripts.
 */
#include "shell/PlayerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using pallomir::test::PlayerPath;
using pallomir::test::ReadFile;
using pallomir::test::RunPlayer;
using pallomir::test::WriteFile;

TEST(PlayerProcess, HelpShowsTheUsageBoxAndExitsWithOne)
{
    for (const char* help : {"-h", "/?"}) {
        const auto r = RunPlayer({"-w", help});
        EXPECT_EQ(r.exitCode, 1);
        // Searching backwards from position 0 tests for a prefix, so nothing may be printed before
        // the box.
        EXPECT_EQ(r.err.rfind("[Demosystem options] Usage: " + PlayerPath() + "  [-i stream option]", 0), 0u);
    }
}

TEST(PlayerProcess, BadOptionShowsItsBoxThenTheUsage)
{
    const auto r = RunPlayer({"-i", "NET", "70000"});
    EXPECT_EQ(r.exitCode, 1);
    const auto message = r.err.find("Option -i: Invalid arguments.");
    const auto usage = r.err.find("[Demosystem options] Usage: ");
    ASSERT_NE(message, std::string::npos);
    ASSERT_NE(usage, std::string::npos);
    // The parser shows the option's own message first, and the usage follows once it has reported
    // failure.
    EXPECT_LT(message, usage);
}

TEST(PlayerProcess, WithoutSourceOrArchiveItEndsQuietly)
{
    const auto r = RunPlayer({"-s", "-w"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(PlayerProcess, DumpWithoutArchiveWritesAnEmptyFile)
{
    const auto r = RunPlayer({"-dump"});
    // The process exits with 1 although the parser itself returns 2 for a dump.
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_TRUE(std::filesystem::exists("demo.rar"));
    EXPECT_EQ(std::filesystem::file_size("demo.rar"), 0u);
    EXPECT_EQ(r.err, "");
}

TEST(PlayerProcess, DumpWritesTheAppendedArchive)
{
    std::string player = ReadFile(PlayerPath());
    ASSERT_FALSE(player.empty());
    // Builds a player with a 7-byte archive and its little-endian length 7 at the very end. The
    // explicit counts keep the zero bytes.
    player += std::string("Rar!\x1a\x07\x00", 7) + std::string("\x07\x00\x00\x00", 4);
    WriteFile("demo-player", player);
    // The copy needs execute permission, or execve would fail and the child would exit with 127.
    std::filesystem::permissions("demo-player", std::filesystem::perms::owner_all);
    const auto r = RunPlayer({"-dump"}, (std::filesystem::current_path() / "demo-player").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile("demo.rar"), std::string("Rar!\x1a\x07\x00", 7));
    EXPECT_NE(r.err.find("Dumped demo.rar. 7 bytes written."), std::string::npos);
}

TEST(PlayerProcess, ScriptRunsAndTheRunEndsCleanly)
{
    // The first token pushes "Hey" and the second runs msg on it. Each is 9 bytes including the
    // closing NUL, with size 5 from 3 + 1 + 1.
    WriteFile("script.txt", std::string("5;3;Hey;\0", 9) + std::string("5;1;msg;\0", 9));
    const auto r = RunPlayer({"-s", "-w", "-i", "FILE", "script.txt"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("The message just sent was: 'Hey'"), std::string::npos);
}

TEST(PlayerProcess, UnreadableScriptIsReportedAsACrashWithExitCodeZero)
{
    const auto r = RunPlayer({"-i", "FILE", "missing.txt"});
    // A caught exception also ends with 0, so only the error text tells this run from a good one.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("[Pallomir.W32] An exception occurred. Terminating."), std::string::npos);
    EXPECT_NE(r.err.find("No such file or directory Filename: 'missing.txt'"), std::string::npos);
}

TEST(PlayerProcess, BundledExampleRunsWithoutFailures)
{
    const auto r = RunPlayer(
        {"-s", "-w", "-i", "FILE", std::string(PALLOMIR_SOURCE_DIR) + "/examples/hello/script.txt"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Hello from Pallomir!"), std::string::npos);
    EXPECT_NE(r.err.find("The message just sent was: 'This text travelled as an argument.'"),
              std::string::npos);
    EXPECT_NE(r.err.find("The message just sent was: 'push'"), std::string::npos);
    // Since the exit code can hide a failure, the log is searched for one as well, and for
    // arguments left on the stack.
    EXPECT_EQ(ReadFile("Error.log").find("failed"), std::string::npos);
    EXPECT_EQ(ReadFile("Error.log").find("Argument stack is not empty"), std::string::npos);
}

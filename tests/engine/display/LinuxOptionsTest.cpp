/*
 * Checks the two parsers that read the same command line: TQParseLinuxOptions picks out the
 * double-dash options it knows and passes over other words, while CPallomir::ParseCommandLine
 * accepts a line holding those options without acting on them.
 */
#include "shell/CPallomir.h"
#include "shell/CPallomirDisplay.h"

#include <gtest/gtest.h>

TEST(LinuxOptions, ReadDoubleDashOptionsAndLeaveTheRest)
{
    TQLinuxOptions options;
    std::string error;
    // The words -s, -w and --not-ours belong to no known option and must not cause a failure.
    // --save-frame takes two values, a number and a path.
    ASSERT_TRUE(TQParseLinuxOptions({"pallomir", "-s", "--frames", "12", "-w", "--save-frame", "3", "x.png",
                                     "--frames-dir", "out", "--loop", "--seconds", "7", "--video-file",
                                     "r.avi", "--video-codec", "ffv1", "--not-ours"},
                                    options, &error))
        << error;
    EXPECT_EQ(options.frames, 12);
    EXPECT_EQ(options.saveFrame, 3);
    EXPECT_EQ(options.saveFramePath, "x.png");
    EXPECT_EQ(options.framesDir, "out");
    EXPECT_TRUE(options.loop);
    EXPECT_EQ(options.seconds, 7);
    EXPECT_EQ(options.videoFile, "r.avi");
    EXPECT_EQ(options.videoCodec, "ffv1");
}

TEST(LinuxOptions, BadOrIncompleteOptionsAreRefusedWithAReason)
{
    // Covers missing values, zero and negative counts, a number with trailing text, a frame number
    // without its path, and an unsupported codec.
    const std::vector<std::vector<std::string>> cases = {
        {"p", "--frames"},       {"p", "--frames", "0"},     {"p", "--frames", "-3"},
        {"p", "--frames", "1x"}, {"p", "--save-frame", "2"}, {"p", "--video-codec", "h264"},
        {"p", "--video-file"},   {"p", "--seconds", "0"},
    };
    for (const auto& args : cases) {
        TQLinuxOptions options;
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(TQParseLinuxOptions(args, options, &error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(LinuxOptions, ThePlayersOwnParserIgnoresThem)
{
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const char* w : {"pallomir", "--frames", "5", "--video-codec", "mjpeg", "--loop", "-w"})
        words.Add(Tolvark::Data::CTQString(w));
    EXPECT_EQ(app.ParseCommandLine(words), CPallomir::PARSE_OK);
    // --video-codec must not be mistaken for the player's own -video switch.
    EXPECT_FALSE(app.IsVideo());
}

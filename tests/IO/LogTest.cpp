/*
 * Covers the log's time stamp, the life of its channel files and the exceptions that write to it.
 * The log is a single shared object that opens a channel's file on first use, so the tests call
 * CloseAll before they read a file back.
 */
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "support/ScopedCwd.h"

#include <gtest/gtest.h>

#include <regex>

using pallomir::test::ReadFile;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::IO::CTQLog;

namespace {
std::string Error()
{
    return ReadFile("Error.log");
}
} // namespace

TEST(CTQLog, TimeStampHasNoPaddingAndTwelveHourClock)
{
    std::tm t{};
    t.tm_year = 2011 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 12;
    t.tm_min = 5;
    t.tm_sec = 9;
    // The hour is taken modulo 12, so noon reads 0 PM and midnight 0 AM, not 12. Months count from
    // 0 in std::tm, hence 1 prints as 2.
    EXPECT_EQ(CTQLog::TimeStamp(t), "2/3/2011 0:5:9 PM");
    t.tm_hour = 0;
    EXPECT_EQ(CTQLog::TimeStamp(t), "2/3/2011 0:5:9 AM");
    t.tm_hour = 23;
    EXPECT_EQ(CTQLog::TimeStamp(t), "2/3/2011 11:5:9 PM");
}

TEST(CTQLog, ChannelsOpenOnFirstUseAndAppend)
{
    pallomir::test::ScopedCwd<CTQLog> cwd;
    CTQLog& log = CTQLog::Instance();
    EXPECT_FALSE(std::filesystem::exists("Info.log"));
    log.Info("first run\r\n");
    // Closing writes the end line. The next Info call opens the file again with a new start line
    // and must add to the old content, not replace it.
    log.CloseAll();
    log.Info("second run\r\n");
    log.CloseAll();
    const std::string info = ReadFile("Info.log");
    const std::regex shape("\\*\\*\\* Starting log at \\d+/\\d+/\\d{4} \\d+:\\d+:\\d+ [AP]M\\*\\*\\*\r\n"
                           "first run\r\n"
                           "\\*\\*\\* End of log at [^*]+\\*\\*\\*\r\n\r\n"
                           "\\*\\*\\* Starting log at [^*]+\\*\\*\\*\r\n"
                           "second run\r\n"
                           "\\*\\*\\* End of log at [^*]+\\*\\*\\*\r\n\r\n");
    // The whole file has to match, so an extra or missing line fails as well.
    EXPECT_TRUE(std::regex_match(info, shape)) << info;
    // Nothing was written to the error channel, so no file was made for it.
    EXPECT_FALSE(std::filesystem::exists("Error.log"));
}

TEST(CTQLog, DebugChannelIsDroppedUntilSwitchedToAFile)
{
    CTQLog& log = CTQLog::Instance();
    log.CloseAll();
    log.Debug("lost\r\n");
    log.CloseAll();
    // Closing the log must not create the file either: until the switch, debug text has nowhere to
    // go.
    EXPECT_FALSE(std::filesystem::exists("Debug.log"));
    log.EnableDebugFile();
    log.Debug("kept\r\n");
    log.CloseAll();
    EXPECT_NE(ReadFile("Debug.log").find("kept\r\n"), std::string::npos);
}

TEST(CTQException, ADroppedExceptionLeavesItsTextInTheErrorLog)
{
    try {
        throw CTQException("Index out of bounds");
    } catch (const CTQException&) {
        // dropped
    }
    // Both exceptions are gone when the lambda returns, so whatever their ends write is in the log
    // before it is read. The message is copied into a string first because it belongs to the copy.
    const std::string copied = [] {
        CTQException original("copied once");
        CTQException copy = original;
        return std::string(copy.GetMessage());
    }();
    CTQLog::Instance().CloseAll();
    const std::string error = Error();
    EXPECT_NE(error.find("Index out of bounds\r\n"), std::string::npos);
    const auto first = error.find("copied once\r\n");
    ASSERT_NE(first, std::string::npos);
    // Searching on from one character past the first hit finds a second entry if the copy logged
    // too.
    EXPECT_EQ(error.find("copied once\r\n", first + 1), std::string::npos) << "copies must log once";
}

TEST(CTQException, DefaultMessageNamesTheType)
{
    EXPECT_STREQ(CTQException().GetMessage(), "An exception of type 'Generic TQ-Exception' has been thrown!");
}

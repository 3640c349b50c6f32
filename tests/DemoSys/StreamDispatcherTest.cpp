/*
 * Checks opening data through the one shared stream dispatcher: from plain files, from memory
 * given as an archive, with the stream handed to the caller, and with the opened names listed in a
 * file. Tests set up their own data and open it by name. The dispatcher's source and list setting
 * last between calls, so the fixture calls Reset before and after each test.
 */
#include "Data/Exceptions/CTQFileNotFoundException.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using pallomir::test::ReadFile;
using pallomir::test::WriteFile;
using Tolvark::DemoSys::CTQStreamDispatcher;

namespace {
struct DispatcherTest : ::testing::Test {
    CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
    void SetUp() override { dispatcher.Reset(); }
    void TearDown() override { dispatcher.Reset(); }
};
} // namespace

TEST_F(DispatcherTest, FirstOpenSelectsPlainFilesAndGivesTheBytes)
{
    WriteFile("music.ogg", "OggS-data");
    // The file was written in lower case, so opening has to ignore case.
    dispatcher.Open("MUSIC.OGG");
    EXPECT_EQ(dispatcher.GetSourceKind(), CTQStreamDispatcher::SOURCE_FILES);
    ASSERT_EQ(dispatcher.GetDataLength(), 9);
    EXPECT_EQ(std::string(dispatcher.GetData(), 9), "OggS-data");
    dispatcher.Close();
    EXPECT_EQ(dispatcher.GetData(), nullptr);
}

TEST_F(DispatcherTest, GetStreamHandsTheFileOver)
{
    WriteFile("script.txt", "8;3;133000;");
    dispatcher.Open("script.txt");
    CTQStreamDispatcher::StreamPtr stream;
    dispatcher.GetStream(stream);
    ASSERT_TRUE(stream);
    char buf[16] = {};
    // The text is 11 bytes long, so the read ends before the 16-byte buffer is full.
    EXPECT_EQ(stream->Read(buf, sizeof buf), 11);
    EXPECT_EQ(dispatcher.GetDataLength(), 0);
    dispatcher.ReleaseStream(stream);
    EXPECT_TRUE(stream.IsEmpty());
}

TEST_F(DispatcherTest, FileListGetsEveryNameEvenWhenOpeningFails)
{
    WriteFile("a.jpg", "x");
    dispatcher.Open("a.jpg"); // first use selects plain files and drops any list
    dispatcher.SetFileListing(true);
    dispatcher.Open("a.jpg");
    EXPECT_THROW(dispatcher.Open("missing.png"), Tolvark::Data::Exceptions::CTQFileNotFoundException);
    dispatcher.SetFileListing(false);
    // Listing was turned on after the first Open, so the list holds two names, the second written
    // although its Open threw.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(ReadFile("filelist.txt"), cwd + "/a.jpg\r\n" + cwd + "/missing.png\r\n");
}

TEST_F(DispatcherTest, UnknownSourceKindIsRefused)
{
    try {
        dispatcher.SetSource("", 9, 0);
        FAIL();
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "Unkown stream type for Init");
    }
}

TEST_F(DispatcherTest, ArchiveMemberThatIsMissingIsAnOpenEmptyStream)
{
    const char notAnArchive[] = "plain bytes";
    dispatcher.SetSource(notAnArchive, CTQStreamDispatcher::SOURCE_MEMORY_RAR, sizeof notAnArchive);
    // Bytes that are no archive do not make Open throw, unlike a missing plain file: the caller
    // gets an open stream of length 0.
    Tolvark::IO::ITQIStream<char>* member = dispatcher.Open("script.txt");
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->IsOpen());
    EXPECT_EQ(dispatcher.GetDataLength(), 0);
    // After the memory holding the archive is released, opening still fails cleanly.
    dispatcher.DetachArchive();
    dispatcher.Open("script.txt");
    EXPECT_EQ(dispatcher.GetDataLength(), 0);
}

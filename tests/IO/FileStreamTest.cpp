/*
 * Exercises file streams and the memory stream on small files written just before use. The two
 * kinds treat the end differently: offset 0 from the end is the position after the last byte in a
 * file, but the last byte itself in memory. A failed seek returns -1 in both and also leaves Tell
 * at -1.
 */
#include "Data/Exceptions/CTQFileNotFoundException.h"
#include "IO/CTQIFStream.h"
#include "IO/CTQMStream.h"
#include "IO/CTQOFStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Tolvark::IO;
using pallomir::test::ReadFile;
using pallomir::test::WriteFile;
using Tolvark::Data::CTQString;

namespace {
constexpr std::int32_t kInputMode = TQ_MODE_IN | TQ_MODE_OPEN_EXISTING;
}

TEST(FileStream, SeekFollowsFileRules)
{
    WriteFile("data.bin", "0123456789");
    CTQIFStream<char> in(CTQString("data.bin"), kInputMode);
    EXPECT_EQ(in.GetLength(), 10);
    EXPECT_EQ(in.Seek(0, TQ_SEEK_END), 10);
    EXPECT_TRUE(in.IsEOF());
    EXPECT_EQ(in.Seek(-3, TQ_SEEK_END), 7);
    char buf[8] = {};
    // Only three bytes are left from position 7, so the read comes back short without failing. The
    // zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(in.Read(buf, 8), 3);
    EXPECT_STREQ(buf, "789");
    EXPECT_TRUE(in.IsEOF());
    // Position 10, the length, is still allowed, but 11 is not.
    EXPECT_EQ(in.Seek(11, TQ_SEEK_SET), -1);
    EXPECT_EQ(in.Tell(), -1);
    EXPECT_EQ(in.Seek(-1, TQ_SEEK_SET), -1);
}

TEST(FileStream, ZeroLengthFileIsAtEndWhenOpened)
{
    WriteFile("empty.txt", "");
    CTQIFStream<char> in(CTQString("empty.txt"), kInputMode);
    char c;
    // The end shows before any read was tried, unlike with C's feof.
    EXPECT_TRUE(in.IsEOF());
    EXPECT_EQ(in.Read(&c, 1), 0);
}

TEST(FileStream, MissingFileThrowsFileNotFound)
{
    try {
        CTQIFStream<char> in(CTQString("nope.txt"), kInputMode);
        FAIL() << "no exception";
    } catch (const Tolvark::Data::Exceptions::CTQFileNotFoundException& e) {
        EXPECT_STREQ(e.GetTypeName(), "file not found exception");
        EXPECT_STREQ(e.GetMessage(), "No such file or directory Filename: 'nope.txt'");
    }
}

TEST(FileStream, BackslashesAndLetterCaseFindTheFile)
{
    std::filesystem::create_directories("Data/Pics");
    WriteFile("Data/Pics/Angry.JPG", "jpeg");
    // Each part of the path differs in case from what is on disk, so folders must be matched that
    // way as well, not just the file name.
    CTQIFStream<char> in(CTQString("data\\pics\\angry.jpg"), kInputMode);
    EXPECT_EQ(in.GetLength(), 4);
}

TEST(FileStream, OutputDispositions)
{
    {
        CTQOFStream<char> out(CTQString("out.txt"), TQ_MODE_CREATE_ALWAYS | TQ_MODE_OUT);
        out.Write("hello", 5);
        EXPECT_EQ(out.GetWriteCount(), 5);
    }
    {
        // Open always keeps the content; the log positions itself at the end.
        CTQOFStream<char> out(CTQString("out.txt"), TQ_MODE_OPEN_ALWAYS);
        out.Seek(0, TQ_SEEK_END);
        out.Write(" world", 6);
    }
    EXPECT_EQ(ReadFile("out.txt"), "hello world");
    // The file exists by now, which create new refuses. The refusal carries the same exception
    // type as a missing file.
    EXPECT_THROW(CTQOFStream<char>(CTQString("out.txt"), TQ_MODE_CREATE_NEW),
                 Tolvark::Data::Exceptions::CTQFileNotFoundException);
    // A mode with no disposition in it has no matching open flags.
    EXPECT_EQ(CTQOFStream<char>::OpenFlagsForMode(0), -1);
}

TEST(MemoryStream, SeekCountsFromTheLastByte)
{
    char* block = static_cast<char*>(std::malloc(4));
    std::memcpy(block, "abcd", 4);
    CTQIMStream<char> in(block, 4);
    EXPECT_EQ(in.Seek(0, TQ_SEEK_END), 3);
    char c = 0;
    EXPECT_EQ(in.Read(&c, 1), 1);
    EXPECT_EQ(c, 'd');
    EXPECT_EQ(in.Seek(4, TQ_SEEK_SET), -1);
    EXPECT_EQ(in.Tell(), -1);
    EXPECT_THROW(in.Open(CTQString("x")), Tolvark::Data::Exceptions::CTQException);
}

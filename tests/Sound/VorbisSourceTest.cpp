// The decoder's view of the music in memory.
#include "MusicTestSupport.h"
#include "Sound/CTQVorbisDecoder.h"
#include "Sound/CTQVorbisMemorySource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Tolvark::Sound;

namespace pallomir::test {
namespace {

// The rows give a start position, an offset and an origin, then the expected return value and
// position. Origins 0, 1 and 2 count from the start, the current position and the end, as in
// fseek.
TEST(VorbisMemorySource, SeeksWithinTheBlockIncludingItsEnd)
{
    struct Case {
        std::int64_t from, offset;
        int origin;
        int result;
        long position;
    };
    // Position 100, one past the last byte, is allowed and 101 is not. From 50, an offset of -51
    // from origin 1 would land on -1, so the seek returns -1 and the position stays at 50. The
    // last row pins down an unknown origin: it returns 0 and goes to the start.
    const Case cases[] = {
        {50, 0, 0, 0, 0},   {50, 100, 0, 0, 100}, {50, 101, 0, -1, 50}, {50, -1, 0, -1, 50},
        {50, 10, 1, 0, 60}, {50, -51, 1, -1, 50}, {50, 0, 2, 0, 100},   {50, -10, 2, 0, 90},
        {50, 1, 2, -1, 50}, {50, 5, 7, 0, 0},
    };
    const std::string data(100, 'a');
    for (const Case& c : cases) {
        CTQVorbisMemorySource source;
        source.Assign(data.data(), data.size());
        // Starting at 50 rather than 0 tells a refused seek, which stays put, from one that
        // rewinds.
        ASSERT_EQ(source.Seek(c.from, 0), 0);
        EXPECT_EQ(source.Seek(c.offset, c.origin), c.result) << c.offset << " from origin " << c.origin;
        EXPECT_EQ(source.Tell(), c.position) << c.offset << " from origin " << c.origin;
    }
}

TEST(VorbisMemorySource, ReadsWholeItemsUpToTheEnd)
{
    const std::string data = "abcdefg";
    CTQVorbisMemorySource source;
    source.Assign(data.data(), data.size());
    char out[8] = {};
    // Seven bytes hold three whole items of two, so the count is 3 and six bytes are copied.
    EXPECT_EQ(source.Read(out, 2, 10), 3u);
    EXPECT_EQ(std::string(out, 6), "abcdef");
    // The odd seventh byte was not consumed by the read before, so a read with items of one byte
    // still gets it.
    EXPECT_EQ(source.Read(out, 1, 10), 1u);
    EXPECT_EQ(source.Read(out, 1, 10), 0u);
}

TEST(VorbisDecoder, KnowsTheWholeStreamLikeTheLibraryOnAFile)
{
    for (const char* name : {"stereo44k.ogg", "mono22k.ogg"}) {
        const Decoded ref = DecodeReference(MusicFile(name));
        const std::string bytes = ReadFile(MusicFile(name));
        CTQVorbisDecoder decoder;
        ASSERT_EQ(decoder.Open(bytes.data(), bytes.size()), 0) << name;
        EXPECT_EQ(decoder.GetTotalFrames(), ref.totalFrames) << name;
        EXPECT_EQ(decoder.GetChannels(), ref.channels);
        EXPECT_EQ(decoder.GetRate(), ref.rate);
        // The last frame can be sought, one beyond it cannot.
        EXPECT_EQ(decoder.SeekFrame(ref.totalFrames - 1), 0) << name;
        EXPECT_NE(decoder.SeekFrame(ref.totalFrames + 1), 0) << name;
    }
    CTQVorbisDecoder decoder;
    // A failed open leaves the decoder closed, and reading from it then gives 0 bytes.
    EXPECT_NE(decoder.Open("not music", 9), 0);
    EXPECT_FALSE(decoder.IsOpen());
    char block[16];
    EXPECT_EQ(decoder.Read(block, sizeof block), 0);
}

} // namespace
} // namespace pallomir::test

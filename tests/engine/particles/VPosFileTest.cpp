// Reading vertex-position files: target sets in file order, and damaged files refused whole
// without allocating what a count claims.
#include "engine/particles/VPosFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a file image in memory: each set is a 32-bit count followed by that many x, y, z floats,
// and sets follow one another until the bytes end. The calls return the object itself, so a whole
// file can be written as one chain.
struct Bytes {
    std::vector<std::uint8_t> data;
    Bytes& U32(std::uint32_t v)
    {
        // Low byte first, whatever the host's byte order: 2 becomes 02 00 00 00.
        for (int k = 0; k < 4; ++k)
            data.push_back(std::uint8_t(v >> (8 * k)));
        return *this;
    }
    Bytes& F(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Bytes& Point(float x, float y, float z) { return F(x).F(y).F(z); }
};

TEST(VPosFileTest, TargetsInFileOrder)
{
    const Bytes file = Bytes().U32(2).Point(1, 2, 3).Point(4, 5, 6).U32(0).U32(1).Point(-1, 0.5f, 9);
    std::vector<quarn::VPosTarget> targets;
    ASSERT_TRUE(quarn::TQReadVPosTargets(file.data.data(), file.data.size(), targets));
    ASSERT_EQ(targets.size(), 3u);
    ASSERT_EQ(targets[0].size(), 2u);
    EXPECT_EQ(targets[0][1].x, 4.0f);
    EXPECT_EQ(targets[0][1].z, 6.0f);
    EXPECT_TRUE(targets[1].empty());
    EXPECT_EQ(targets[2][0].y, 0.5f);
}

TEST(VPosFileTest, DamagedFilesAreRefusedAndLeaveTheTargetsAlone)
{
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a count beyond the file", Bytes().U32(3).Point(1, 2, 3).Point(4, 5, 6)},
        {"a count no file could hold", Bytes().U32(0xFFFFFFFFu).Point(1, 2, 3)},
        {"a point cut short", Bytes().U32(1).F(1).F(2)},
        {"bytes after the last set", Bytes().U32(1).Point(1, 2, 3).U32(0).U32(0).U32(5).F(1)},
        {"a count cut short", Bytes().U32(1).Point(1, 2, 3).U32(0)},
    };
    // Built whole, this file is 20 bytes: a set of 16 and an empty set's count of 4. Dropping two
    // leaves half a count at the end.
    cases[4].file.data.resize(cases[4].file.data.size() - 2);
    for (const Case& c : cases) {
        // A recognisable old value, so that a refused read which had already cleared or partly
        // filled the vector would show.
        std::vector<quarn::VPosTarget> targets{{{7, 7, 7}}};
        EXPECT_FALSE(quarn::TQReadVPosTargets(c.file.data.data(), c.file.data.size(), targets)) << c.what;
        ASSERT_EQ(targets.size(), 1u) << c.what;
        EXPECT_EQ(targets[0][0].x, 7.0f) << c.what;
    }
    // Zero bytes are a valid file with no sets, so reading succeeds and the old target is replaced
    // by nothing.
    std::vector<quarn::VPosTarget> none{{{7, 7, 7}}};
    EXPECT_TRUE(quarn::TQReadVPosTargets(nullptr, 0, none));
    EXPECT_TRUE(none.empty());
}

} // namespace

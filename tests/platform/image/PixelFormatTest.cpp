/*
 * Holds the table of pixel formats to its numbers, its order, its lookup and the layout that the
 * names spell. What a constant expression can decide is asserted while compiling, so a wrong
 * number stops the build; what needs strings runs as tests. The tests for uncompressed and
 * compressed formats split the table between them by the compressed flag.
 */
#include "platform/TQFourCC.h"
#include "platform/TQPixelFormat.h"
#include "platform/image/TQImageFormat.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace Tolvark::Platform {
namespace {

// Numbers that scene files, scripts and the editor carry: those of the Windows graphics API.
static_assert(TQFMT_R8G8B8 == 20 && TQFMT_A8R8G8B8 == 21 && TQFMT_X8R8G8B8 == 22 && TQFMT_R5G6B5 == 23);
static_assert(TQFMT_A4R4G4B4 == 26 && TQFMT_A8 == 28 && TQFMT_A2R10G10B10 == 35 && TQFMT_P8 == 41);
static_assert(TQFMT_L8 == 50 && TQFMT_A8L8 == 51 && TQFMT_V8U8 == 60 && TQFMT_A2W10V10U10 == 67);
static_assert(TQFMT_D16_LOCKABLE == 70 && TQFMT_D24S8 == 75 && TQFMT_D16 == 80 && TQFMT_D24FS8 == 83);
static_assert(TQFMT_INDEX16 == 101 && TQFMT_INDEX32 == 102 && TQFMT_R16F == 111 &&
              TQFMT_A32B32G32R32F == 116);
// A compressed format's number is its four characters with the first in the lowest byte: 0x44 is
// 'D', 0x58 'X', 0x54 'T' and 0x31 '1'.
static_assert(TQFMT_DXT1 == 0x31545844 && TQFMT_DXT5 == 0x35545844);

constexpr bool SortedAndUnique()
{
    // Equal neighbours fail as well as falling ones, since a number listed twice would leave the
    // lookup's answer open.
    for (std::size_t i = 1; i < kTQPixelFormatCount; ++i)
        if (kTQPixelFormats[i - 1].format >= kTQPixelFormats[i].format) return false;
    return true;
}
static_assert(SortedAndUnique(), "the lookup searches the table by number");

constexpr bool EveryFormatFindsItself()
{
    // Addresses are compared, so the lookup must return the table's own entry and not an equal
    // one.
    for (const TQPixelFormatFacts& facts : kTQPixelFormats)
        if (TQFindPixelFormat(facts.format) != &facts) return false;
    return true;
}
static_assert(EveryFormatFindsItself());
// A miss gives null. 19 and 117 lie just outside the plain numbers asserted above, which run from
// 20 to 116.
static_assert(!TQFindPixelFormat(TQFMT_UNKNOWN) && !TQFindPixelFormat(19) && !TQFindPixelFormat(117) &&
              !TQFindPixelFormat(0xFFFFFFFFu));

static_assert(TQFormatUnitBytes(TQFMT_R8G8B8) == 3 && TQFormatUnitBytes(TQFMT_A32B32G32R32F) == 16);
// The unit of a compressed format is a block of 4 x 4 pixels, not a pixel.
static_assert(TQFormatUnitBytes(TQFMT_DXT1) == 8 && TQFormatUnitBytes(TQFMT_DXT3) == 16);
static_assert(TQIsCompressed(TQFMT_DXT5) && !TQIsCompressed(TQFMT_A8R8G8B8) &&
              !TQIsCompressed(TQFMT_UNKNOWN));
// Colour channels of unequal width count as the narrowest, so R5G6B5 gives 5.
static_assert(TQColorChannelBits(TQFMT_R5G6B5) == 5 && TQAlphaChannelBits(TQFMT_A1R5G5B5) == 1);
static_assert(TQDepthBits(TQFMT_D24X4S4) == 24 && TQStencilBits(TQFMT_D24X4S4) == 4 &&
              TQStencilBits(TQFMT_D16) == 0);

// The channels a name spells, each a letter with its bits: "A8R8G8B8", "D24X4S4", "L6V5U5".
// Letters without bits ("F" of float formats, "_LOCKABLE") spell nothing.
std::multimap<char, int> Channels(const std::string& name)
{
    // "D24X4S4" gives D 24, X 4 and S 4; in "D24FS8" the F is passed over.
    std::multimap<char, int> channels;
    std::size_t i = 0;
    while (i < name.size()) {
        std::size_t end = i + 1;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
            ++end;
        // Without digits after the letter the substring would be empty and std::stoi would throw.
        if (end > i + 1) channels.emplace(name[i], std::stoi(name.substr(i + 1, end - i - 1)));
        i = end;
    }
    return channels;
}

int Bits(const std::multimap<char, int>& channels, char letter)
{
    auto it = channels.find(letter);
    // Zero for a missing letter matches what the table holds for a channel the format lacks.
    return it == channels.end() ? 0 : it->second;
}

// Each uncompressed format's name is its layout, so every fact of the table can be read
// from it: the bits add up to the unit, and each kind of channel has the bits it names.
TEST(PixelFormat, FactsAgreeWithTheLayoutTheNameSpells)
{
    for (const TQPixelFormatFacts& facts : kTQPixelFormats) {
        if (facts.compressed) continue;
        SCOPED_TRACE(facts.name);
        const std::multimap<char, int> channels = Channels(facts.name);
        int total = 0, colour = 0;
        for (auto [letter, bits] : channels) {
            total += bits;
            // Zero means no colour seen yet; after that the smallest width wins. Letters such as
            // X, U and V count in the total only, so V8U8 has 16 bits and a colour width of 0.
            if (letter == 'R' || letter == 'G' || letter == 'B' || letter == 'L')
                colour = colour == 0 ? bits : std::min(colour, bits);
        }
        EXPECT_EQ(total, int(facts.unitBytes * 8));
        EXPECT_EQ(colour, int(facts.colourBits));
        EXPECT_EQ(Bits(channels, 'A'), int(facts.alphaBits));
        EXPECT_EQ(Bits(channels, 'D'), int(facts.depthBits));
        EXPECT_EQ(Bits(channels, 'S'), int(facts.stencilBits));
    }
}

TEST(PixelFormat, CompressedFormatsAreNamedByTheirCode)
{
    for (const TQPixelFormatFacts& facts : kTQPixelFormats) {
        if (!facts.compressed) continue;
        EXPECT_EQ(TQFourCCText(facts.format), facts.name);
        EXPECT_NE(facts.alphaBits, 0) << facts.name << " stores alpha (DXT1 one bit of it)";
    }
}

TEST(PixelFormat, ImageHelpersReadTheTable)
{
    EXPECT_EQ(TQFormatName(TQFMT_A8R8G8B8), "A8R8G8B8");
    EXPECT_EQ(TQFormatName(TQFMT_D24S8), "D24S8");
    // A number that is not in the table is named by its decimal digits.
    EXPECT_EQ(TQFormatName(static_cast<TQImageFormat>(12345)), "12345");
    EXPECT_TRUE(TQFormatHasAlpha(TQFMT_DXT1));
    EXPECT_FALSE(TQFormatHasAlpha(TQFMT_X8R8G8B8));
    EXPECT_EQ(TQRowBytes(TQFMT_R8G8B8, 5), 15u);
    EXPECT_EQ(TQRowCount(TQFMT_R8G8B8, 5), 5u);
    // Five pixels need two blocks, because a started block counts whole. Rows are counted in
    // blocks too, so five pixel rows give 2 below.
    EXPECT_EQ(TQRowBytes(TQFMT_DXT1, 5), 16u); // two blocks of 8 bytes
    EXPECT_EQ(TQRowCount(TQFMT_DXT5, 5), 2u);
}

TEST(FourCC, TextIsTheFourCharactersOrNothing)
{
    EXPECT_EQ(TQFourCCText(TQMakeFourCC('D', 'I', 'B', ' ')), "DIB ");
    EXPECT_EQ(TQFourCCText(TQFMT_A16B16G16R16F), ""); // a plain number, not a code
}

} // namespace
} // namespace Tolvark::Platform

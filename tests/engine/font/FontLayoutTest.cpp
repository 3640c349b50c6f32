// Where the glyph quads of a text land: vertex positions relative to the back buffer's
// centre with the half-pixel offset, new lines, extra spacing, skipped bytes and the
// vertex limit.
#include "engine/font/Font2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quarn::Font2D;
using quarn::FontVertex;

namespace {

// Checks the vertices that Font2D builds for a string without drawing anything. Build runs
// BuildVertices into a buffer of the full size and trims it to the returned count. The expected
// positions come from the glyph's own texture rectangle and the atlas size, so they follow the
// font that was created rather than fixed pixel numbers. PixelX and PixelY turn vertices back into
// screen pixels for the comparison. The tests share one font, so a test that changes its spacing
// has to restore it.
constexpr float kWidth = 640, kHeight = 480;

class FontLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        font = std::make_unique<Font2D>();
        font->Create("Arial", 20, 0);
    }
    static void TearDownTestSuite() { font.reset(); }

    std::vector<FontVertex> Build(const std::string& text, float x = 10, float y = 20)
    {
        std::vector<FontVertex> out(Font2D::kBufferVertices);
        const int count = font->BuildVertices(x, y, 0xFF102030u, text, kWidth, kHeight, out.data());
        out.resize(count < 0 ? 0 : std::size_t(count));
        // Keeps the raw count, because the returned vector is empty both for no vertices and for a
        // negative count.
        last = count;
        return out;
    }
    // Screen pixel of a vertex.
    static float PixelX(const FontVertex& v) { return v.x + kWidth / 2 + 0.5f; }
    // Undoes the centring: with a height of 480, a vertex at pixel 20 is stored as 20 - 240.5 =
    // -220.5.
    static float PixelY(const FontVertex& v) { return v.y + kHeight / 2 + 0.5f; }
    static float Width(unsigned char c)
    {
        const quarn::FontGlyph& g = *font->GetGlyph(c);
        // The glyph's edges are texture coordinates, so the atlas width turns their difference
        // into texels and the scale turns that into screen pixels.
        return (g.right - g.left) * float(font->GetAtlasWidth()) * font->GetScale();
    }
    static float Advance(unsigned char c)
    {
        // The spacing is taken off twice, once for either side of the glyph, and the extra spacing
        // counts against it, so one unit of extra spacing widens the advance by 2 pixels.
        return Width(c) - 2.0f * float(font->GetSpacing() - font->GetExtraSpacing());
    }

    static std::unique_ptr<Font2D> font;
    int last = 0;
};

std::unique_ptr<Font2D> FontLayout::font;

TEST_F(FontLayout, AGlyphIsTwoTrianglesOverItsCell)
{
    const std::vector<FontVertex> v = Build("A");
    ASSERT_EQ(v.size(), 6u);
    const quarn::FontGlyph& g = *font->GetGlyph('A');
    // Unlike Width, the height is expected without the font's scale.
    const float h = (g.bottom - g.top) * float(font->GetAtlasHeight());
    // (left, bottom), (left, top), (right, bottom), (right, top), (right, bottom), (left, top)
    const float xs[6] = {10, 10, 10 + Width('A'), 10 + Width('A'), 10 + Width('A'), 10};
    const float ys[6] = {20 + h, 20, 20 + h, 20, 20 + h, 20};
    const float us[6] = {g.left, g.left, g.right, g.right, g.right, g.left};
    const float vs[6] = {g.bottom, g.top, g.bottom, g.top, g.bottom, g.top};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(PixelX(v[i]), xs[i]);
        EXPECT_FLOAT_EQ(PixelY(v[i]), ys[i]);
        EXPECT_EQ(v[i].u, us[i]);
        EXPECT_EQ(v[i].v, vs[i]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].color, 0xFF102030u);
    }
    // Checks the raw coordinate, 10 - 320.5 = -310.5, without going through PixelX.
    EXPECT_FLOAT_EQ(v[0].x, 10 - (kWidth / 2 + 0.5f));
}

TEST_F(FontLayout, BlanksAdvanceWithoutQuadsAndOtherBytesAreSkipped)
{
    struct Case {
        std::string text;
        std::size_t vertices;
        float secondGlyphX; // of the quad after the first
    };
    const float ab = 10 + Advance('A');
    const Case cases[] = {
        {"AB", 12, ab},
        {"A B", 12, ab + Advance(' ')},
        {std::string("A\x80\xff\x01"
                     "B"),
         12, ab}, // bytes outside 32..127 neither draw nor move
        {"A\tB", 12, ab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<FontVertex> v = Build(c.text);
        ASSERT_EQ(v.size(), c.vertices);
        // With six vertices to a glyph, index 7 is the second vertex of the second quad, its top
        // left corner.
        EXPECT_FLOAT_EQ(PixelX(v[7]), c.secondGlyphX);
    }
}

TEST_F(FontLayout, NewLineStartsAtTheFirstXOneSpaceHeightLower)
{
    const std::vector<FontVertex> v = Build("AB\nC", 10, 20);
    // Three letters give 3 * 6 = 18 vertices, so the line break adds none, and index 13 is the top
    // left corner of the C.
    ASSERT_EQ(v.size(), 18u);
    const quarn::FontGlyph& space = *font->GetGlyph(' ');
    EXPECT_FLOAT_EQ(PixelX(v[13]), 10);
    EXPECT_FLOAT_EQ(PixelY(v[13]), 20 + (space.bottom - space.top) * float(font->GetAtlasHeight()));
}

TEST_F(FontLayout, ExtraSpacingWidensEveryAdvanceTwice)
{
    const float plain = PixelX(Build("AB")[7]);
    // An extra spacing of 3 moves the B right by 6 pixels, and -2 moves it left by 4 from the
    // plain position.
    for (int extra : {3, -2}) {
        SCOPED_TRACE(extra);
        font->SetExtraSpacing(extra);
        EXPECT_FLOAT_EQ(PixelX(Build("AB")[7]), plain + 2.0f * float(extra));
    }
    // The font outlives this test, so a spacing left behind would shift the glyphs in later ones.
    font->SetExtraSpacing(0);
}

TEST_F(FontLayout, MoreThan2047VisibleCharactersDrawNothing)
{
    // 2047 * 6 = 12282 vertices is the largest text accepted; one more character makes the call
    // return -1 instead of a shortened text.
    EXPECT_EQ(Build(std::string(2047, 'x')).size(), 12282u);
    Build(std::string(2048, 'x'));
    EXPECT_EQ(last, -1);
    // Blanks and skipped bytes do not count.
    EXPECT_EQ(Build(std::string(2047, 'x') + std::string(500, ' ') + "\x90").size(), 12282u);
}

} // namespace

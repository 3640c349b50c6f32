/*
 * Checks the font code from face lookup to drawn pixels. A face name is resolved to an installed
 * family, a font is made from it at a pixel size, and its metrics, rendered text and alphabet
 * atlas are compared with known Arial figures or with each other. Rendered results are judged by
 * summing coverage over rectangles, so the tests do not depend on exact glyph shapes. The Arial
 * cases need the Arimo family to be installed.
 */
#include "platform/font/CTQFont.h"
#include "platform/font/TQAlphabetAtlas.h"
#include "platform/font/TQFontResolver.h"

#include <gtest/gtest.h>

using namespace Tolvark::Platform;

namespace {

std::unique_ptr<CTQFont> MakeFont(const std::string& face, int pixels, bool bold = false, bool italic = false,
                                  bool underline = false)
{
    // Cannot use a fatal assertion because it returns a value, so a null font reaches the caller,
    // which has to check it before use.
    std::string error;
    auto font = CTQFont::Create(TQFontRequest{face, pixels, bold, italic, underline}, error);
    EXPECT_TRUE(font) << error;
    return font;
}

int Ink(const TQCoverageBitmap& bitmap)
{
    int sum = 0;
    for (std::uint8_t p : bitmap.pixels)
        sum += p;
    return sum;
}

// Ink in columns [x0, x1) of rows [y0, y1).
int InkIn(const TQCoverageBitmap& bitmap, int x0, int y0, int x1, int y1)
{
    // The right and bottom edges are excluded, so neighbouring rectangles share no pixel and their
    // sums can be compared.
    int sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += bitmap.At(x, y);
    return sum;
}

} // namespace

TEST(FontResolver, WindowsFacesResolveToTheirMetricTwins)
{
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial", "Arimo"}, {"arial", "Arimo"}, {"Times New Roman", "Tinos"}, {"Courier New", "Cousine"}};
    for (const Case& c : cases) {
        TQResolvedFont font;
        std::string error;
        ASSERT_TRUE(TQResolveFont(c.face, false, false, font, error)) << error;
        EXPECT_EQ(font.family, c.family) << c.face;
        EXPECT_FALSE(font.fallback) << c.face;
        EXPECT_TRUE(font.note.empty()) << font.note;
        EXPECT_FALSE(font.file.empty());
    }
    // Bold and italic are reported for the file that was found, so both being true means that a
    // real bold italic face was matched.
    TQResolvedFont boldItalic;
    std::string error;
    ASSERT_TRUE(TQResolveFont("Arial", true, true, boldItalic, error)) << error;
    EXPECT_EQ(boldItalic.family, "Arimo");
    EXPECT_TRUE(boldItalic.bold);
    EXPECT_TRUE(boldItalic.italic);
}

TEST(FontResolver, MissingFaceFallsBackWithANote)
{
    const auto font = MakeFont("No Such Face 4711", 20);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->IsFallback());
    // Which family steps in depends on the machine, so the note is compared with whatever
    // GetFamily reports.
    EXPECT_NE(font->GetFamily(), "No Such Face 4711");
    EXPECT_EQ(font->GetNote(),
              "Font \"No Such Face 4711\" is not installed; using \"" + font->GetFamily() + "\" instead.");
    EXPECT_FALSE(font->GetGlyphBitmap('A').IsBlank());
}

TEST(Font, CellMetricsMatchTheWindowsFace)
{
    // 20 points at 96 dpi: 27 pixels to the em. Arial's Windows metrics (ascent 1854,
    // descent 434 of 2048 units, shared by Arimo) give a 25 + 6 pixel cell.
    EXPECT_EQ(TQPointsToPixels(20), 27);
    // 20 x 96 / 72 is 26.67 and rounds to 27; at half scale it is 13.33 and rounds to 13. A
    // negative size gives the mirrored result.
    EXPECT_EQ(TQPointsToPixels(20, 0.5f), 13);
    EXPECT_EQ(TQPointsToPixels(-20), -27);
    const auto font = MakeFont("Arial", 27);
    ASSERT_TRUE(font);
    // 1854 x 27 / 2048 is 24.44 and 434 x 27 / 2048 is 5.72. Both are rounded up, since rounding
    // to nearest would give an ascent of 24.
    EXPECT_EQ(font->GetAscent(), 25);
    EXPECT_EQ(font->GetDescent(), 6);
    EXPECT_EQ(font->GetHeight(), 31);
    EXPECT_EQ(font->MeasureText("x").cy, 31);
    EXPECT_EQ(font->MeasureText("").cx, 0);
}

TEST(Font, GlyphMetricsArePlausible)
{
    const auto font = MakeFont("Arial", 27);
    ASSERT_TRUE(font);
    const TQGlyphMetrics& a = font->GetGlyphMetrics('A');
    // Arial's "A" advances 1366 units (18 pixels) and rises to the cap height (about 19).
    EXPECT_EQ(a.advance, 18);
    EXPECT_GE(a.bearingY, 18);
    EXPECT_LE(a.bearingY, 21);
    EXPECT_GE(a.width, 14u);
    EXPECT_LE(a.width, 20u);
    EXPECT_EQ(font->GetGlyphBitmap('A').width, a.width);
    EXPECT_EQ(font->GetGlyphBitmap('A').height, a.height);
    EXPECT_FALSE(font->GetGlyphBitmap('A').IsBlank());

    const TQGlyphMetrics& g = font->GetGlyphMetrics('g');
    EXPECT_LT(g.bearingY, static_cast<int>(g.height)); // descends below the baseline

    const TQGlyphMetrics& space = font->GetGlyphMetrics(' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_TRUE(font->GetGlyphBitmap(' ').IsBlank());

    EXPECT_EQ(font->MeasureText("AA").cx, 2 * a.advance);
}

TEST(Font, BoldIsWiderAndItalicLeans)
{
    const auto regular = MakeFont("Arial", 27);
    const auto bold = MakeFont("Arial", 27, true);
    const auto italic = MakeFont("Arial", 27, false, true);
    ASSERT_TRUE(regular && bold && italic);
    const char* text = "Hello, World";
    EXPECT_GT(bold->MeasureText(text).cx, regular->MeasureText(text).cx);
    EXPECT_GT(Ink(bold->RenderText(text)), Ink(regular->RenderText(text)));

    // An upright stroke: in italic its top lies further right than its bottom.
    const TQCoverageBitmap l = italic->RenderText("l");
    // The baseline lies at row GetAscent(), so the stroke is sampled in four rows starting 16
    // above it and in the last four above it. With an ascent of 25 those are rows 9 to 12 and 21
    // to 24.
    const int half = static_cast<int>(l.width) / 2, top = italic->GetAscent() - 16,
              bottom = italic->GetAscent();
    const int topLeft = InkIn(l, 0, top, half, top + 4), topRight = InkIn(l, half, top, l.width, top + 4);
    const int lowLeft = InkIn(l, 0, bottom - 4, half, bottom),
              lowRight = InkIn(l, half, bottom - 4, l.width, bottom);
    // Says that the right-to-left share of ink is larger at the top than at the bottom.
    // Multiplying crosswise avoids a division by zero when one half holds no ink.
    EXPECT_GT(topRight * lowLeft, topLeft * lowRight);
}

TEST(Font, DrawingPlacesCellsAndClips)
{
    const auto font = MakeFont("Arial", 20, false, false, true);
    ASSERT_TRUE(font);
    const TQCoverageBitmap text = font->RenderText("Hi");
    const TQTextExtent extent = font->MeasureText("Hi");
    ASSERT_EQ(text.width, static_cast<std::uint32_t>(extent.cx));
    ASSERT_EQ(text.height, static_cast<std::uint32_t>(extent.cy));
    const int advanceH = font->GetGlyphMetrics('H').advance;
    EXPECT_GT(InkIn(text, 0, 0, advanceH, font->GetAscent()), 0);
    EXPECT_GT(InkIn(text, advanceH, 0, extent.cx, font->GetAscent()), 0);
    // Underlined: a full row below the baseline.
    bool fullRow = false;
    // A row counts as full only if its sum is 255 for each pixel of the width, which descenders or
    // soft edges would not reach.
    for (int y = font->GetAscent(); y < extent.cy; ++y)
        fullRow |= InkIn(text, 0, y, extent.cx, y + 1) == 255 * extent.cx;
    EXPECT_TRUE(fullRow);

    // Drawn half outside a small target: what falls outside is dropped, the rest is there.
    TQCoverageBitmap small(10, 10);
    // The first text starts above and left of the target; the second overlaps it only in the 2 x 2
    // corner at (8, 8).
    font->DrawText(small, -5, -8, "WWW");
    font->DrawText(small, 8, 8, "WWW");
    EXPECT_FALSE(small.IsBlank());

    // Opaque drawing clears the cell first.
    TQCoverageBitmap filled(extent.cx + 4, extent.cy + 4);
    // A background of 200 is neither blank nor full, so cleared pixels show up as 0. The two-pixel
    // margin must keep 200, and more than half of the cell must be cleared because the letters
    // cover less than that.
    std::fill(filled.pixels.begin(), filled.pixels.end(), 200);
    font->DrawText(filled, 2, 2, "Hi", true);
    EXPECT_EQ(filled.At(0, 0), 200);
    int cleared = 0;
    for (int y = 2; y < 2 + extent.cy; ++y)
        for (int x = 2; x < 2 + extent.cx; ++x)
            cleared += filled.At(x, y) == 0;
    EXPECT_GT(cleared, extent.cx * extent.cy / 2);
}

TEST(Font, BytesAreWindows1252)
{
    EXPECT_EQ(CTQFont::ToCodePoint('A'), U'A');
    // Bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1, so they need a table; 0xE9
    // is the same in both.
    EXPECT_EQ(CTQFont::ToCodePoint(0x80), U'\u20AC');
    EXPECT_EQ(CTQFont::ToCodePoint(0x9F), U'\u0178');
    EXPECT_EQ(CTQFont::ToCodePoint(0xE9), U'\u00E9');
    const auto font = MakeFont("Arial", 20);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->GetGlyphBitmap(0x80).IsBlank());
    EXPECT_FALSE(font->GetGlyphBitmap(0xE9).IsBlank());
}

TEST(Font, BadRequestsAreRefusedWithAText)
{
    for (int pixels : {0, -3, 100000}) {
        // Fresh for each size, so a text left by an earlier refusal cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(CTQFont::Create(TQFontRequest{"Arial", pixels}, error));
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
}

TEST(AlphabetAtlas, LaysOutPrintableCharactersInPaddedCells)
{
    const auto font = MakeFont("Arial", 27);
    ASSERT_TRUE(font);
    TQAlphabet layout;
    // Without a bitmap the call only works out the layout, and reports MoreData when the cells do
    // not fit.
    EXPECT_EQ(TQPaintAlphabet(*font, 64, 64, layout), TQPaintResult::MoreData);

    // At 512 about 14 cells fit in a row, so 95 need 7 rows, or 224 pixels. At 256 only about 7
    // fit, and 14 rows would need 448, which is why a limit of 256 gives 0.
    const std::uint32_t size = TQFindAtlasSize(*font, 4096);
    EXPECT_EQ(size, 512u); // 95 cells of about 35 pixels, rows 32 high
    EXPECT_EQ(TQFindAtlasSize(*font, 256), 0u);
    TQCoverageBitmap atlas(size, size);
    ASSERT_EQ(TQPaintAlphabet(*font, size, size, layout, &atlas), TQPaintResult::Ok);
    EXPECT_EQ(layout.spacing, 10); // ceil(0.3 x 31)

    const TQAlphabetCell& space = layout.Cell(' ');
    EXPECT_EQ(space.left, 0);
    EXPECT_EQ(space.top, 0);
    for (int c = TQAlphabet::kFirst; c <= TQAlphabet::kLast; ++c) {
        SCOPED_TRACE(c);
        const TQAlphabetCell& cell = layout.Cell(static_cast<unsigned char>(c));
        EXPECT_EQ(cell.bottom - cell.top, font->GetHeight());
        // The spacing of 10 is added on both sides of the advance.
        EXPECT_EQ(cell.right - cell.left, font->GetGlyphMetrics(static_cast<unsigned char>(c)).advance + 20);
        EXPECT_LE(cell.right, static_cast<int>(size));
        EXPECT_LE(cell.bottom, static_cast<int>(size));
        // Cells in a row touch, while rows are one pixel apart: with a height of 31 the next row
        // starts 32 lower.
        if (c > TQAlphabet::kFirst) {
            const TQAlphabetCell& before = layout.Cell(static_cast<unsigned char>(c - 1));
            if (cell.top == before.top) {
                EXPECT_EQ(cell.left, before.right);
            } else {
                EXPECT_EQ(cell.top, before.top + font->GetHeight() + 1);
            }
        }
        if (c != ' ') {
            EXPECT_GT(InkIn(atlas, cell.left, cell.top, cell.right, cell.bottom), 0);
        }
    }
    // 127 is not in the printable range, so its cell stays empty.
    const TQAlphabetCell& del = layout.Cell(127);
    EXPECT_EQ(del.right, 0);
}

/*
 * Turns single-byte text into coverage bitmaps through FreeType. Create resolves the request to a
 * font file, opens and sizes it, and passes the open face to the constructor, which derives the
 * cell and underline metrics from font units. Measuring and drawing both go through GetGlyph,
 * which renders a byte's glyph on first use and keeps it in a table of 256 entries. Because glyphs
 * pass through the face's single glyph slot, even const calls change shared state.
 */
#include "platform/font/CTQFont.h"

#include "platform/font/TQFontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tolvark::Platform {
namespace {

constexpr int kMaxPixelHeight = 2048;

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five unassigned bytes keep
// their value, as Windows maps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Font units to whole pixels, rounding up (how a cell's ascent and descent are sized).
int CeilPixels(long units, int pixelsPerEm, int unitsPerEm)
{
    return static_cast<int>(std::ceil(static_cast<double>(units) * pixelsPerEm / unitsPerEm));
}

int RoundPixels(long units, int pixelsPerEm, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * pixelsPerEm / unitsPerEm));
}

} // namespace

struct CTQFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    TQResolvedFont resolved;
    bool simulateBold = false;
    bool simulateItalic = false;

    // The face goes first, because closing the library also frees its faces and would leave this
    // handle dangling. The null checks let Create return early with only part of this set up.
    ~Impl()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

int TQPointsToPixels(int points, float scale)
{
    // MulDiv rounds half away from zero.
    const long long product = static_cast<long long>(points) * static_cast<int>(TQ_FONT_LOGPIXELSY * scale);
    // Adding or subtracting half the divisor before the truncating division does the rounding: 10
    // points at scale 1 give 960, then 996 / 72 = 13, and -10 points give -13.
    return static_cast<int>((product >= 0 ? product + 36 : product - 36) / 72);
}

std::unique_ptr<CTQFont> CTQFont::Create(const TQFontRequest& request, std::string& error)
{
    if (request.pixelHeight < 1 || request.pixelHeight > kMaxPixelHeight) {
        error = "font height " + std::to_string(request.pixelHeight) + " is out of range (1 to " +
                std::to_string(kMaxPixelHeight) + " pixels)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (!TQResolveFont(request.face, request.bold, request.italic, impl->resolved, error)) return nullptr;
    if (FT_Init_FreeType(&impl->library) != 0) {
        error = "FreeType could not be initialised";
        return nullptr;
    }
    // The scalable test reads the face, so it must come after the load has succeeded. Fonts
    // holding only bitmaps are refused, since the metrics and simulated styles need outlines.
    if (FT_New_Face(impl->library, impl->resolved.file.c_str(), impl->resolved.index, &impl->face) != 0 ||
        !FT_IS_SCALABLE(impl->face)) {
        error = "font file " + impl->resolved.file + " could not be loaded";
        return nullptr;
    }
    // A width of 0 tells FreeType to use the height for both directions.
    if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(request.pixelHeight)) != 0) {
        error = "font " + impl->resolved.family + " cannot be sized to " +
                std::to_string(request.pixelHeight) + " pixels";
        return nullptr;
    }
    // A style is simulated only when the resolved face lacks it; otherwise a real bold face would
    // be thickened twice.
    impl->simulateBold = request.bold && !impl->resolved.bold;
    impl->simulateItalic = request.italic && !impl->resolved.italic;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<CTQFont>(new CTQFont(request, std::move(impl)));
}

CTQFont::CTQFont(TQFontRequest request, std::unique_ptr<Impl> impl)
    : m_request(std::move(request)), m_pImpl(std::move(impl))
{
    const FT_Face face = m_pImpl->face;
    const int ppem = m_request.pixelHeight;
    const int upem = face->units_per_EM ? face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The table is null for fonts that have none, and FreeType marks a missing OS/2 table with
    // version 0xFFFF. Windows metrics that are both zero would give a cell without height, so
    // those fonts use the face's own values as well.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        // The Windows metrics are what GDI sizes a cell by.
        m_iAscent = CeilPixels(os2->usWinAscent, ppem, upem);
        m_iDescent = CeilPixels(os2->usWinDescent, ppem, upem);
    } else {
        m_iAscent = CeilPixels(face->ascender, ppem, upem);
        // FreeType counts upwards from the baseline, so the descender is normally negative and is
        // flipped into a depth. The underline position below is flipped for the same reason.
        m_iDescent = CeilPixels(-face->descender, ppem, upem);
    }
    m_iUnderlineOffset = RoundPixels(-face->underline_position, ppem, upem);
    // At least one pixel, or underlines would vanish at small sizes.
    m_iUnderlineThickness = std::max(1, RoundPixels(face->underline_thickness, ppem, upem));
}

CTQFont::~CTQFont() = default;

const std::string& CTQFont::GetFamily() const
{
    return m_pImpl->resolved.family;
}

const std::string& CTQFont::GetFile() const
{
    return m_pImpl->resolved.file;
}

bool CTQFont::IsFallback() const
{
    return m_pImpl->resolved.fallback;
}

const std::string& CTQFont::GetNote() const
{
    return m_pImpl->resolved.note;
}

char32_t CTQFont::ToCodePoint(unsigned char c)
{
    // Only 0x80 to 0x9F go through the table, for example 0x80 to 0x20AC; other bytes equal their
    // code points.
    return c >= 0x80 && c < 0xA0 ? kWindows1252High[c - 0x80] : c;
}

const CTQFont::Glyph& CTQFont::GetGlyph(unsigned char c) const
{
    std::optional<Glyph>& cached = m_glyphs[c];
    if (cached) return *cached;
    // The entry is filled before anything can fail, so a glyph that will not load stays as a blank
    // with the metrics set so far and is not tried again. The returned reference stays valid as
    // long as the font, because the table never moves.
    cached.emplace();
    const FT_Face face = m_pImpl->face;
    // A character the font lacks gives index 0, the font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, ToCodePoint(c));
    // Embedded bitmaps are skipped because slanting and emboldening here work on the outline.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return *cached;
    const FT_GlyphSlot slot = face->glyph;
    // Both simulations must run before rendering, and the metrics are read after them because
    // emboldening can also widen the advance.
    if (m_pImpl->simulateItalic) FT_GlyphSlot_Oblique(slot);
    if (m_pImpl->simulateBold) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return *cached;

    const FT_Bitmap& source = slot->bitmap;
    TQGlyphMetrics& metrics = cached->metrics;
    // The advance is in 64ths of a pixel; adding 32 rounds to the nearest, so 620 (9.69 pixels)
    // becomes 10.
    metrics.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    metrics.bearingX = slot->bitmap_left;
    metrics.bearingY = slot->bitmap_top;
    // Blanks such as the space leave here with their advance but no bitmap.
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY || !source.buffer) return *cached;
    metrics.width = source.width;
    metrics.height = source.rows;
    cached->bitmap = TQCoverageBitmap(source.width, source.rows);
    for (unsigned row = 0; row < source.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up, so they are fetched from the far
        // end. Copying only the width leaves out the padding in each row.
        const long offset = source.pitch >= 0 ? static_cast<long>(row) * source.pitch
                                              : static_cast<long>(source.rows - 1 - row) * -source.pitch;
        std::memcpy(&cached->bitmap.At(0, row), source.buffer + offset, source.width);
    }
    return *cached;
}

const TQGlyphMetrics& CTQFont::GetGlyphMetrics(unsigned char c) const
{
    return GetGlyph(c).metrics;
}

const TQCoverageBitmap& CTQFont::GetGlyphBitmap(unsigned char c) const
{
    return GetGlyph(c).bitmap;
}

TQTextExtent CTQFont::MeasureText(std::string_view text) const
{
    TQTextExtent extent{0, GetHeight()};
    // The cast keeps bytes from 0x80 up from becoming negative table indexes where char is signed.
    for (char c : text)
        extent.cx += GetGlyph(static_cast<unsigned char>(c)).metrics.advance;
    return extent;
}

void CTQFont::DrawText(TQCoverageBitmap& target, int x, int y, std::string_view text, bool opaque) const
{
    const TQTextExtent extent = MeasureText(text);
    const int width = static_cast<int>(target.width), height = static_cast<int>(target.height);
    // The whole cell is cleared before the first glyph, so a glyph that reaches into its
    // neighbour's space is not wiped by that neighbour.
    if (opaque) {
        for (int py = std::max(y, 0); py < std::min(y + extent.cy, height); ++py)
            for (int px = std::max(x, 0); px < std::min(x + extent.cx, width); ++px)
                target.At(px, py) = 0;
    }
    const int baseline = y + m_iAscent;
    int pen = x;
    for (char ch : text) {
        const Glyph& glyph = GetGlyph(static_cast<unsigned char>(ch));
        // With the pen at 10, bearingX -1, baseline 20 and bearingY 12, the bitmap's corner lands
        // at (9, 8). Ink may leave the text's cell, so each pixel is clipped to the target.
        const int left = pen + glyph.metrics.bearingX, top = baseline - glyph.metrics.bearingY;
        for (std::uint32_t gy = 0; gy < glyph.bitmap.height; ++gy) {
            const int py = top + static_cast<int>(gy);
            if (py < 0 || py >= height) continue;
            for (std::uint32_t gx = 0; gx < glyph.bitmap.width; ++gx) {
                const int px = left + static_cast<int>(gx);
                if (px < 0 || px >= width) continue;
                std::uint8_t& pixel = target.At(px, py);
                pixel = std::max(pixel, glyph.bitmap.At(gx, gy));
            }
        }
        pen += glyph.metrics.advance;
    }
    if (m_request.underline) DrawUnderline(target, x, baseline, extent.cx);
}

void CTQFont::DrawUnderline(TQCoverageBitmap& target, int x, int baseline, int width) const
{
    // The bar is centred on its offset: baseline 20, offset 2 and thickness 3 fill rows 21 to 23.
    const int top = baseline + m_iUnderlineOffset - m_iUnderlineThickness / 2;
    for (int py = std::max(top, 0);
         py < std::min(top + m_iUnderlineThickness, static_cast<int>(target.height)); ++py)
        for (int px = std::max(x, 0); px < std::min(x + width, static_cast<int>(target.width)); ++px)
            target.At(px, py) = 255;
}

TQCoverageBitmap CTQFont::RenderText(std::string_view text) const
{
    const TQTextExtent extent = MeasureText(text);
    // A negative extent would turn into a huge unsigned size, so it is held at 0.
    TQCoverageBitmap bitmap(static_cast<std::uint32_t>(std::max(extent.cx, 0)),
                            static_cast<std::uint32_t>(std::max(extent.cy, 0)));
    DrawText(bitmap, 0, 0, text);
    return bitmap;
}

} // namespace Tolvark::Platform

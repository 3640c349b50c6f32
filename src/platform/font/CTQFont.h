#pragma once
// A font face at one size and style, rasterised with FreeType into 8-bit coverage, with the
// measurements a GDI-drawn text atlas is built from:
// - the size is the em height in pixels (what GDI makes of a negative height; see
//   TQPointsToPixels for point sizes);
// - a text's extent is the sum of its advances wide and the cell height (ascent + descent)
//   high, like GetTextExtentPoint32; no kerning, like TextOut;
// - drawing puts the top of a text's cell at y (top-left alignment) and the baseline at
//   y + ascent.
// Text is bytes, read as Windows-1252 (the ANSI code page GDI would use). Bold and italic
// use the family's bold and italic faces, simulated when it has none.
//
// Glyphs are rendered once and kept; an object is not safe to use from two threads at once.
#include "platform/font/TQCoverageBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tolvark::Platform {

constexpr int TQ_FONT_LOGPIXELSY = 96;

// Em height in pixels of a font of `points` at the display's 96 dots per inch times `scale`,
// rounded as MulDiv(points, trunc(96 x scale), 72) rounds.
int TQPointsToPixels(int points, float scale = 1.0f);

struct TQFontRequest {
    std::string face;
    int pixelHeight = 0; // em height; 1 to 2048
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct TQGlyphMetrics {
    int advance = 0;                     // pixels to the next glyph's origin
    int bearingX = 0;                    // from the origin to the left edge of the bitmap
    int bearingY = 0;                    // from the baseline up to the top edge of the bitmap
    std::uint32_t width = 0, height = 0; // of the bitmap; 0 for blanks
};

struct TQTextExtent {
    int cx = 0;
    int cy = 0;
};

class CTQFont {
public:
    // Null with the reason in `error` when no font can be loaded; a face that is not
    // installed falls back to fontconfig's choice, see GetNote().
    static std::unique_ptr<CTQFont> Create(const TQFontRequest& request, std::string& error);
    ~CTQFont();
    CTQFont(const CTQFont&) = delete;
    CTQFont& operator=(const CTQFont&) = delete;

    const TQFontRequest& GetRequest() const { return m_request; }
    // The family that draws, e.g. "Arimo" for "Arial".
    const std::string& GetFamily() const;
    const std::string& GetFile() const;
    bool IsFallback() const;
    // Empty unless the face asked for was not found.
    const std::string& GetNote() const;

    int GetAscent() const { return m_iAscent; }
    int GetDescent() const { return m_iDescent; }
    // Cell height: ascent + descent.
    int GetHeight() const { return m_iAscent + m_iDescent; }

    const TQGlyphMetrics& GetGlyphMetrics(unsigned char c) const;
    // The glyph's ink, GetGlyphMetrics(c).width x height.
    const TQCoverageBitmap& GetGlyphBitmap(unsigned char c) const;

    TQTextExtent MeasureText(std::string_view text) const;
    // Draws the text with the top-left of its cell at (x, y), clipped to the target. Ink adds
    // to what is there (the brighter coverage wins); with `opaque` the text's cell is cleared
    // first, as GDI's opaque drawing does.
    void DrawText(TQCoverageBitmap& target, int x, int y, std::string_view text, bool opaque = false) const;
    // The text alone, in a bitmap of its extent.
    TQCoverageBitmap RenderText(std::string_view text) const;

    // Unicode code point for a byte of text.
    static char32_t ToCodePoint(unsigned char c);

private:
    struct Impl;
    struct Glyph {
        TQGlyphMetrics metrics;
        TQCoverageBitmap bitmap;
    };

    CTQFont(TQFontRequest request, std::unique_ptr<Impl> impl);
    const Glyph& GetGlyph(unsigned char c) const;
    void DrawUnderline(TQCoverageBitmap& target, int x, int baseline, int width) const;

    TQFontRequest m_request;
    std::unique_ptr<Impl> m_pImpl;
    int m_iAscent = 0;
    int m_iDescent = 0;
    int m_iUnderlineOffset = 0; // below the baseline
    int m_iUnderlineThickness = 1;
    mutable std::array<std::optional<Glyph>, 256> m_glyphs;
};

} // namespace Tolvark::Platform

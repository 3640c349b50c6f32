#pragma once
// Lays out and draws the printable ASCII characters (32 to 126) of a font into a square text
// atlas, the way the text atlas has always been painted with GDI:
// - spacing = ceil(0.3 x the cell height of "x"), kept left and right of every glyph;
// - rows start at x = spacing, y = 0; a glyph that would end past width - spacing starts a
//   new row cell height + 1 lower; a row that would end below the atlas means it is too small;
// - each glyph is drawn opaque with its cell's top-left at (x, y), its cell recorded as
//   (x - spacing, y) to (x + cx + spacing, y + cy), and x advances by cx + 2 x spacing.
#include "platform/font/CTQFont.h"

#include <array>
#include <cstdint>

namespace Tolvark::Platform {

struct TQAlphabetCell {
    int left = 0, top = 0, right = 0, bottom = 0; // pixels
};

struct TQAlphabet {
    static constexpr int kFirst = 32;
    static constexpr int kLast = 126;
    int spacing = 0;
    // Characters 32 to 127; 127 is never painted and keeps an empty cell.
    std::array<TQAlphabetCell, 96> cells{};

    const TQAlphabetCell& Cell(unsigned char c) const { return cells[c - kFirst]; }
};

enum class TQPaintResult { Ok, MoreData };

// Lays the alphabet out in an atlas of the given size and, unless `atlas` is null, draws it
// there (the atlas must be that size). MoreData when the characters do not fit.
TQPaintResult TQPaintAlphabet(const CTQFont& font, std::uint32_t atlasWidth, std::uint32_t atlasHeight,
                              TQAlphabet& layout, TQCoverageBitmap* atlas = nullptr);

// The side of the smallest square atlas, a power of two from 128 up, that holds the alphabet;
// 0 if not even `limit` does.
std::uint32_t TQFindAtlasSize(const CTQFont& font, std::uint32_t limit);

} // namespace Tolvark::Platform

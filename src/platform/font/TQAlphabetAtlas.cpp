/*
 * Walks the characters in order to place them in rows, using the same steps with or without a
 * bitmap, so TQFindAtlasSize can try sizes by measuring alone and a later paint at that size gives
 * the same layout.
 */
#include "platform/font/TQAlphabetAtlas.h"

#include <cmath>

namespace Tolvark::Platform {

TQPaintResult TQPaintAlphabet(const CTQFont& font, std::uint32_t atlasWidth, std::uint32_t atlasHeight,
                              TQAlphabet& layout, TQCoverageBitmap* atlas)
{
    layout = TQAlphabet{};
    // A cell 16 pixels high gives 4.8, so 5 pixels.
    layout.spacing = static_cast<int>(std::ceil(0.3 * font.MeasureText("x").cy));
    const int spacing = layout.spacing;
    const long width = atlasWidth, height = atlasHeight;
    int x = spacing, y = 0;
    for (int c = TQAlphabet::kFirst; c <= TQAlphabet::kLast; ++c) {
        const char text[1] = {static_cast<char>(c)};
        const TQTextExtent extent = font.MeasureText(std::string_view(text, 1));
        if (x + extent.cx + spacing > width) {
            x = spacing;
            y += extent.cy + 1;
        }
        // Cells placed so far stay in the layout, and their glyphs in the atlas, when this fails.
        if (y + extent.cy > height) return TQPaintResult::MoreData;
        if (atlas) font.DrawText(*atlas, x, y, std::string_view(text, 1), true);
        layout.cells[c - TQAlphabet::kFirst] =
            TQAlphabetCell{x - spacing, y, x + extent.cx + spacing, y + extent.cy};
        x += extent.cx + 2 * spacing;
    }
    return TQPaintResult::Ok;
}

std::uint32_t TQFindAtlasSize(const CTQFont& font, std::uint32_t limit)
{
    TQAlphabet layout;
    // Doubling past 2^31 wraps to 0, and the second test then ends the loop.
    for (std::uint32_t size = 128; size <= limit && size != 0; size *= 2)
        if (TQPaintAlphabet(font, size, size, layout) == TQPaintResult::Ok) return size;
    return 0;
}

} // namespace Tolvark::Platform

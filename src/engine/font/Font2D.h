#pragma once
// A font that draws strings in screen pixels: one textured quad per glyph, all of a call in
// one dynamic buffer and one draw.
#include "engine/font/Font.h"

#include <string_view>

namespace quarn {

class Color;

class Font2D : public Font {
public:
    enum : std::uint32_t { DRAW_BOLD = 1, DRAW_FILTERED = 8 };
    // More vertices than this and the text is not drawn at all.
    static constexpr std::uint32_t kMaxVertices = 12282;

    // Fills `out` with the quads of the text whose first glyph's top-left is at (x, y) in
    // back-buffer pixels of a back buffer width x height; returns the vertex count, or -1
    // when the text needs more than kMaxVertices. `out` holds kBufferVertices.
    int BuildVertices(float x, float y, std::uint32_t color, std::string_view text, float backBufferWidth,
                      float backBufferHeight, FontVertex* out) const;

    // Draws into the current target of the open scene (the caller's BeginRender). Flags bit
    // 3 samples the atlas with linear filtering, else with point filtering. Nothing happens
    // before the atlas is built or without a device.
    void DrawText(float x, float y, const Color& color, std::string_view text, std::uint32_t flags);

private:
    void SetDrawStates(const Color& color, std::uint32_t flags);
};

} // namespace quarn

#pragma once
// An 8-bit coverage bitmap, top row first: 0 is background, 255 full ink. This is what a
// text atlas takes the alpha of its glyphs from (white text on black).
#include <cstdint>
#include <vector>

namespace Tolvark::Platform {

struct TQCoverageBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels; // width bytes a row

    TQCoverageBitmap() = default;
    TQCoverageBitmap(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t{w} * h, 0) {}

    std::uint8_t At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
    std::uint8_t& At(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * width + x]; }
    bool IsBlank() const
    {
        for (std::uint8_t p : pixels)
            if (p) return false;
        return true;
    }
};

} // namespace Tolvark::Platform

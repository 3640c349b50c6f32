// Every blend factor and operation of the overlay, drawn as one grid of small overlays over
// a known background and compared with the blend equation worked out here.
#include "GfxTestSupport.h"
#include "Modifier/CBillBoardModifier.h"
#include "OverlayScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace pallomir::test;

namespace {

// Background: alpha 64, red 192, green 128, blue 64. Source: a white picture tinted
// 0x336699 with "Alpha" 0.5, i.e. alpha 127 after the colour is packed.
constexpr std::uint32_t kDest = 0x40C08040u;
constexpr std::uint32_t kSource = 0x7F336699u;

// Blend values count from one, so value v is named by entry v - 1. The texts must be the overlay's
// own names for its choices.
const char* const kFactorNames[] = {"Zero",
                                    "One",
                                    "Source Color",
                                    "Inverse Source Color",
                                    "Source Alpha",
                                    "Inverse Source Alpha",
                                    "Destination Alpha",
                                    "Inverse Destination Alpha",
                                    "Destination Color",
                                    "Inverse Destination Color",
                                    "Source alpha saturated",
                                    "Both Source Alpha",
                                    "Both Inverse Source Alpha",
                                    "Blend Factor",
                                    "Inverse Blend Factor"};
const char* const kOpNames[] = {"Add", "Sub", "Reverse Sub", "Minimum", "Maximum"};

// The order differs from the packed form, where alpha is on top.
struct Rgba {
    float c[4]; // red, green, blue, alpha in 0..1
};

Rgba Unpack(std::uint32_t argb)
{
    return {{float((argb >> 16) & 255) / 255, float((argb >> 8) & 255) / 255, float(argb & 255) / 255,
             float(argb >> 24) / 255}};
}

// The factor a blend value gives channel i (the blend-factor state holds all ones).
float Factor(int blend, int i, const Rgba& s, const Rgba& d)
{
    switch (blend) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return s.c[i];
    case 4:
        return 1 - s.c[i];
    // As source factors, 12 and 13 act like plain source alpha and its inverse; what sets them
    // apart is their effect on the destination, handled in Blend.
    case 5:
    case 12:
        return s.c[3];
    case 6:
    case 13:
        return 1 - s.c[3];
    case 7:
        return d.c[3];
    case 8:
        return 1 - d.c[3];
    case 9:
        return d.c[i];
    case 10:
        return 1 - d.c[i];
    case 11:
        // With these colours the smaller value is the source alpha, 127 / 255, against 1 - 64 /
        // 255 for the destination.
        return i == 3 ? 1 : std::min(s.c[3], 1 - d.c[3]);
    case 14:
        return 1;
    // Value 15, the inverse of an all-ones blend factor, ends up here and gives 0.
    default:
        return 0;
    }
}

std::uint32_t Blend(int src, int dst, int op)
{
    const Rgba s = Unpack(kSource), d = Unpack(kDest);
    // The "both" source factors decide the destination factor too.
    if (src == 12) dst = 6;
    if (src == 13) dst = 5;
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        // With both factors One, red gives 51 + 192 = 243 for Add and 192 - 51 = 141 for Reverse
        // Sub.
        const float a = s.c[i] * Factor(src, i, s, d), b = d.c[i] * Factor(dst, i, s, d);
        float r = 0;
        switch (op) {
        case 1:
            r = a + b;
            break;
        case 2:
            r = a - b;
            break;
        case 3:
            r = b - a;
            break;
        case 4:
            // Minimum and maximum compare the plain colours; the factors play no part.
            r = std::min(s.c[i], d.c[i]);
            break;
        default:
            r = std::max(s.c[i], d.c[i]);
            break;
        }
        // Clamping comes before the conversion to unsigned, because Sub can go below zero: red
        // would be 51 - 192.
        const auto byte = std::uint32_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
        // Red, green and blue shift by 16, 8 and 0, alpha by 24.
        out |= byte << (i == 3 ? 24 : 16 - 8 * i);
    }
    return out;
}

struct Cell {
    int src, dst, op;
};

// Only one setting varies at a time, giving 15 + 13 + 5 = 33 cells. While one factor is tested the
// other is Zero, so the pixel shows that factor's term alone.
std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (int src = 1; src <= 15; ++src)
        cells.push_back({src, 1, 1});
    // The "both" values only mean something as the source factor.
    for (int dst = 1; dst <= 15; ++dst)
        if (dst != 12 && dst != 13) cells.push_back({1, dst, 1});
    // Both factors are One, so Add, Sub and Reverse Sub work on the full colours.
    for (int op = 1; op <= 5; ++op)
        cells.push_back({2, 2, op});
    return cells;
}

std::string Text(float value)
{
    return std::to_string(value);
}

TEST(OverlayBlending, EveryFactorAndOperationFollowsTheBlendEquation)
{
    // Eight columns of 10 fill the width of 80, and 33 cells need five rows of 12, the height of
    // 60. The last row holds a single cell.
    constexpr int kColumns = 8, kCellW = 10, kCellH = 12;
    OverlayScene scene(80, 60, 1.6f, kDest);
    ASSERT_TRUE(scene.Started());
    // White leaves the tint unchanged, so the source colour is set by the parameters alone.
    Picture white{4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFFu)};
    WritePng("white.png", white);
    const std::vector<Cell> cells = Cells();
    // The overlays are owned here while the frame list holds plain pointers. Those stay valid when
    // this vector grows, since only the owning pointers move.
    std::vector<std::unique_ptr<CBillBoardModifier>> overlays;
    std::vector<Tolvark::DemoSys::IEntity*> frame;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        auto overlay = std::make_unique<CBillBoardModifier>(nullptr);
        SetParameter(*overlay, "Filename", "white.png");
        SetParameter(*overlay, "Color", std::to_string(0xFF336699u).c_str());
        SetParameter(*overlay, "Alpha", "0.5");
        SetParameter(*overlay, "Source blend mode", kFactorNames[cells[n].src - 1]);
        SetParameter(*overlay, "Dest blend mode", kFactorNames[cells[n].dst - 1]);
        SetParameter(*overlay, "Blend operation", kOpNames[cells[n].op - 1]);
        // One cell of the grid: scaled about the top-left corner, then moved to its place.
        SetParameter(*overlay, "X-Scale Center", "1");
        SetParameter(*overlay, "Y-Scale Center", "1");
        SetParameter(*overlay, "X-Scale", Text(float(kCellW) / 80).c_str());
        SetParameter(*overlay, "Y-Scale", Text(float(kCellH) / 60).c_str());
        // Positions are fractions of the picture: cell 9 is in column 1 of row 1, at 10 / 80 =
        // 0.125 and 12 / 60 = 0.2.
        SetParameter(*overlay, "X-Pos", Text(float(int(n) % kColumns * kCellW) / 80).c_str());
        SetParameter(*overlay, "Y-Pos", Text(float(int(n) / kColumns * kCellH) / 60).c_str());
        // The address must be taken before the move below empties the pointer.
        frame.push_back(overlay.get());
        overlays.push_back(std::move(overlay));
    }
    // One frame draws all cells; as they do not overlap, each blends with the untouched
    // background.
    const Picture picture = scene.Frame(frame);
    for (std::size_t n = 0; n < cells.size(); ++n) {
        // Samples the middle of the cell, (15, 18) for cell 9, away from edges shared with
        // neighbours.
        const std::uint32_t x = std::uint32_t(int(n) % kColumns * kCellW + kCellW / 2);
        const std::uint32_t y = std::uint32_t(int(n) / kColumns * kCellH + kCellH / 2);
        const std::uint32_t expected = Blend(cells[n].src, cells[n].dst, cells[n].op);
        EXPECT_LE(Distance(picture.At(x, y), expected), 2)
            << kFactorNames[cells[n].src - 1] << " / " << kFactorNames[cells[n].dst - 1] << " / "
            << kOpNames[cells[n].op - 1] << ": " << std::hex << picture.At(x, y) << " instead of "
            << expected;
    }
    // Outside the cells the background stays.
    EXPECT_EQ(picture.At(75, 55), kDest);
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("overlay_blend_table", picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

} // namespace

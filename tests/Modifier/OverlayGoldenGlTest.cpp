// Overlays drawn on the offscreen device: what each parameter does to the picture, checked
// at probe pixels whose colour follows from the parameters, and against golden images.
#include "GfxTestSupport.h"
#include "Modifier/CBillBoardModifier.h"
#include "OverlayScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace pallomir::test;

namespace {

constexpr std::uint32_t kBackground = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

struct Probe {
    std::uint32_t x, y, color;
};

struct GeometryCase {
    const char* golden;
    float displayAspect;
    std::vector<std::pair<const char*, const char*>> params;
    std::vector<Probe> probes;
};

void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.golden;
}

void ExpectProbes(const Picture& picture, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes)
        EXPECT_LE(Distance(picture.At(probe.x, probe.y), probe.color), 3)
            << "at (" << probe.x << ", " << probe.y << "): " << std::hex << picture.At(probe.x, probe.y)
            << " instead of " << probe.color;
}

void ExpectGolden(const std::string& name, const Picture& picture)
{
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(name, picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

class OverlayGeometry : public ::testing::TestWithParam<GeometryCase> {};

// A 64x48 output showing a 16x16 picture of four flat quadrants (red, green / blue, white).
TEST_P(OverlayGeometry, DrawsWhereTheParametersSay)
{
    const GeometryCase& c = GetParam();
    OverlayScene scene(64, 48, c.displayAspect, kBackground);
    ASSERT_TRUE(scene.Started());
    WritePng("quad.png", Quadrants(16));
    CBillBoardModifier overlay(nullptr);
    SetParameter(overlay, "Filename", "quad.png");
    for (const auto& [name, value] : c.params)
        SetParameter(overlay, name, value);
    const Picture picture = scene.Frame({&overlay});
    ExpectProbes(picture, c.probes);
    ExpectGolden(std::string("overlay_") + c.golden, picture);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, OverlayGeometry,
    ::testing::Values(
        // Default parameters fill the output with the picture, untinted.
        GeometryCase{
            "defaults", 1.6f, {}, {{16, 12, kRed}, {48, 12, kGreen}, {16, 36, kBlue}, {48, 36, kWhite}}},
        // Half the width about the centre.
        GeometryCase{
            "x_scale",
            1.6f,
            {{"X-Scale", "0.5"}},
            {{8, 24, kBackground}, {24, 12, kRed}, {40, 12, kGreen}, {24, 36, kBlue}, {56, 24, kBackground}}},
        // Then a quarter of the output width to the right.
        GeometryCase{"x_pos",
                     1.6f,
                     {{"X-Scale", "0.5"}, {"X-Pos", "0.25"}},
                     {{24, 24, kBackground}, {40, 12, kRed}, {56, 12, kGreen}, {40, 36, kBlue}}},
        // A quarter turn clockwise about the centre: the red corner goes to the top right.
        GeometryCase{"angle_90",
                     1.6f,
                     {{"Angle", "90"}},
                     {{4, 24, kBackground},
                      {44, 10, kRed},
                      {44, 38, kGreen},
                      {20, 10, kBlue},
                      {20, 38, kWhite},
                      {60, 24, kBackground}}},
        // Zoom -1 mirrors through the scale centre in both directions.
        GeometryCase{"zoom_mirror",
                     1.6f,
                     {{"Zoom", "-1"}},
                     {{16, 12, kWhite}, {48, 12, kBlue}, {16, 36, kGreen}, {48, 36, kRed}}},
        // Twice the picture across with wrapping, its right column stretched with clamping.
        GeometryCase{"uv_wrap",
                     1.6f,
                     {{"UV Width", "2"}, {"U Address Mode", "Wrap"}, {"V Address Mode", "Wrap"}},
                     {{8, 12, kRed}, {24, 12, kGreen}, {40, 12, kRed}, {56, 12, kGreen}, {40, 36, kBlue}}},
        GeometryCase{"uv_clamp",
                     1.6f,
                     {{"UV Width", "2"}, {"U Address Mode", "Clamp"}, {"V Address Mode", "Clamp"}},
                     {{8, 12, kRed}, {24, 12, kGreen}, {40, 12, kGreen}, {56, 36, kWhite}}},
        // A 4:3 display letterboxes the back buffer to rows 4..43; the quad stays inside.
        GeometryCase{"letterbox",
                     4.0f / 3.0f,
                     {},
                     {{32, 1, kBackground}, {32, 46, kBackground}, {16, 10, kRed}, {48, 38, kWhite}}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.golden); });

// Texels of alpha 0 are held back by the alpha test even when blending is off.
TEST(OverlayAlpha, TransparentTexelsNeverReachTheTargetWithoutBlending)
{
    constexpr std::uint32_t kClear = 0xFF203040u;
    OverlayScene scene(64, 48, 1.6f, kClear);
    ASSERT_TRUE(scene.Started());
    Picture half{8, 8, std::vector<std::uint32_t>(64)};
    for (std::uint32_t i = 0; i < 64; ++i)
        half.texels[i] = (i % 8) < 4 ? 0x00FF00FFu : 0xFFFFFF00u;
    WritePng("half.png", half);
    CBillBoardModifier overlay(nullptr);
    SetParameter(overlay, "Filename", "half.png");
    SetParameter(overlay, "Enable Alphablending", "false");
    const Picture picture = scene.Frame({&overlay});
    ExpectProbes(picture, {{16, 24, kClear}, {8, 8, kClear}, {48, 24, 0xFFFFFF00u}});
    ExpectGolden("overlay_alpha_test", picture);
}

// Without a picture the quad shows its colour, as a stage reading a missing texture is skipped.
TEST(OverlayAlpha, WithoutAPictureTheQuadShowsItsColour)
{
    OverlayScene scene(64, 48, 1.6f, kBackground);
    ASSERT_TRUE(scene.Started());
    CBillBoardModifier overlay(nullptr);
    SetParameter(overlay, "Color", std::to_string(0xFF336699u).c_str());
    SetParameter(overlay, "Alpha", "0.5");
    SetParameter(overlay, "X-Scale", "0.5");
    const Picture picture = scene.Frame({&overlay});
    // Half of 0x336699 over opaque black; alpha blends alike: 0.5 x 0.5 + 1 x 0.5.
    ExpectProbes(picture, {{32, 24, 0xBF19334Cu}, {8, 24, kBackground}});
}

// The mask's brightness becomes the picture's alpha: its black half shows nothing.
TEST(OverlayAlpha, AlphaMapMasksThePicture)
{
    OverlayScene scene(64, 48, 1.6f, kBackground);
    ASSERT_TRUE(scene.Started());
    WritePng("quad.png", Quadrants(16));
    Picture mask{16, 16, std::vector<std::uint32_t>(256)};
    for (std::uint32_t i = 0; i < 256; ++i)
        mask.texels[i] = (i % 16) < 8 ? 0xFF000000u : 0xFFFFFFFFu;
    WritePng("mask.png", mask);
    CBillBoardModifier overlay(nullptr);
    SetParameter(overlay, "Filename", "quad.png");
    SetParameter(overlay, "Alphamap(Filename)", "mask.png");
    const Picture picture = scene.Frame({&overlay});
    ExpectProbes(picture, {{16, 12, kBackground}, {48, 12, kGreen}, {16, 36, kBackground}, {48, 36, kWhite}});
    ExpectGolden("overlay_alpha_map", picture);
}

} // namespace

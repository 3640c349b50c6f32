// Ribbons from a ribbon file drawn on the offscreen device through the camera stored with
// them: how far the ribbon has grown at two times, and the star shape; a damaged file is
// refused and draws nothing.
#include "EditorRows.h"
#include "GfxTestSupport.h"
#include "Modifier/CRibbonModifier.h"
#include "OverlayScene.h"
#include "engine/material/Material.h"
#include "engine/scene/RibbonFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace pallomir::test;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

// A red ribbon from the lower left up to the top centre (at 1 s) and down to the lower
// right (at 2 s), seen from 5 units in front.
void WriteRibbonFile(const char* name)
{
    quarn::RibbonFile file;
    auto material = std::make_unique<quarn::Material>("ribbon red");
    material->SetDiffuse(quarn::Color(1, 0, 0, 1));
    file.materials.push_back(std::move(material));
    auto ribbon = std::make_unique<quarn::AnimatedRibbon>();
    ribbon->name = "arch";
    ribbon->material = "ribbon red";
    ribbon->width = 0.3f;
    ribbon->Keys() = {{0, {-1.5f, -1, 0}}, {1, {0, 1, 0}}, {2, {1.5f, -1, 0}}};
    auto camera = std::make_unique<quarn::Camera>();
    camera->SetAspect(64.0f / 48.0f);
    camera->Position().AddKey(0, {0, 0, -5});
    camera->Target().AddKey(0, {0, 0, 0});
    ribbon->Cameras().push_back(std::move(camera));
    file.ribbons.push_back(std::move(ribbon));
    const std::vector<std::uint8_t> bytes = file.Write();
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct RibbonCase {
    const char* golden;
    const char* shape;
    int timeMs;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> red, black;
};

} // namespace

class RibbonDrawing : public ::testing::TestWithParam<RibbonCase> {};

TEST_P(RibbonDrawing, GrowsAlongItsPath)
{
    const RibbonCase& c = GetParam();
    OverlayScene scene(64, 48, 64.0f / 48.0f, kBlack);
    ASSERT_TRUE(scene.Started());
    WriteRibbonFile("arch.rbp");
    CRibbonModifier ribbon(nullptr);
    SetParameter(ribbon, "Ribbon Shape", c.shape);
    SetParameter(ribbon, "Filename", "arch.rbp");
    ASSERT_EQ(ribbon.GetRibbons().size(), 1u) << ribbon.GetRefusal();
    const Picture picture = scene.Frame({&ribbon}, c.timeMs);
    for (const auto& [x, y] : c.red)
        EXPECT_LE(Distance(picture.At(x, y), kRed), 3)
            << "(" << x << ", " << y << ") " << std::hex << picture.At(x, y);
    for (const auto& [x, y] : c.black)
        EXPECT_LE(Distance(picture.At(x, y), kBlack), 3)
            << "(" << x << ", " << y << ") " << std::hex << picture.At(x, y);
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(std::string("ribbon_") + c.golden, picture.width,
                                                   picture.height, OverlayScene::Rgba(picture), 3, &message))
        << message;
}

// The middle of the left arm is at (21, 24), of the right arm at (43, 24).
INSTANTIATE_TEST_SUITE_P(
    Times, RibbonDrawing,
    ::testing::Values(RibbonCase{"quad_1s", "Quad", 1000, {{21, 24}}, {{43, 24}, {32, 4}}},
                      RibbonCase{"quad_2s", "Quad", 2000, {{21, 24}, {43, 24}}, {{32, 40}}},
                      RibbonCase{"star_2s", "Star5", 2000, {{21, 24}, {43, 24}}, {{32, 40}}}));

TEST(RibbonModifier, ADamagedFileIsRefusedAndDrawsNothing)
{
    OverlayScene scene(32, 24, 32.0f / 24.0f, kBlack);
    ASSERT_TRUE(scene.Started());
    WriteRibbonFile("good.rbp");
    std::ifstream in("good.rbp", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() - 5);
    std::ofstream("cut.rbp", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    CRibbonModifier ribbon(nullptr);
    SetParameter(ribbon, "Filename", "good.rbp");
    EXPECT_EQ(ribbon.GetRibbons().size(), 1u);
    SetParameter(ribbon, "Filename", "cut.rbp");
    EXPECT_TRUE(ribbon.GetRibbons().empty());
    EXPECT_EQ(ribbon.GetRefusal().rfind("[quarn][ribbon]: cut.rbp: ", 0), 0u) << ribbon.GetRefusal();
    const Picture picture = scene.Frame({&ribbon}, 2000);
    for (std::uint32_t texel : picture.texels)
        ASSERT_EQ(texel, kBlack);
}

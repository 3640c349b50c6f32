// The 3D billboard on the offscreen device, seen through its own camera: where the quad
// lands, which way it faces, and what culling hides.
#include "EditorRows.h"
#include "GfxTestSupport.h"
#include "Modifier/CBillBoardModifier3D.h"
#include "OverlayScene.h"
#include "engine/renderqueue/MatrixMath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace pallomir::test;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

struct Probe {
    std::uint32_t x, y, color;
};

struct BillBoardCase {
    const char* golden; // null: no golden image
    std::vector<std::pair<const char*, const char*>> params;
    std::vector<Probe> probes;
};

} // namespace

TEST(BillBoard3D, ListsItsParametersAsTheEditorShowsThem)
{
    CBillBoardModifier3D billboard(nullptr);
    const std::string listing = Listing(billboard);
    const char* range = "[-1000.0,1000.0]";
    for (const std::string& row :
         {Row("Own Camera", kBool, "true", "true,false"),
          Row("Backface culling", kBool, "false", "true,false"), Row("Z-Pos", kFloat, "0.", range),
          Row("Rotation Vector Y", kFloat, "1.", range), Row("Orientation Vector Angle", kFloat, "0.", range),
          Row("scale Z", kFloat, "1.", range),
          Row("Texture Filter", "class Tolvark::Data::CTQEnum", "Linear",
              "Disabled,Nearest,Linear,Anisotropic,4-Sample Tent,4-Sample Gaussian"),
          Row("Handle Input", kBool, "true", "true,false")})
        EXPECT_NE(listing.find(row), std::string::npos) << row;
    EXPECT_EQ(billboard.GetTypeName().Str(), "Scene Part\\Billboard");
    EXPECT_EQ(billboard.GetCamera().GetName().Str(), "Billboard Camera");
}

// Corners of the unit quad after the world matrix: scaled, turned in place, moved, then
// carried round the scene's origin.
TEST(BillBoard3D, PlacesTheQuadInPlaceThenWithTheScene)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> params;
        pallomir::gfx::Vector3 topRight;
    } cases[] = {
        {{}, {0.5f, 0.5f, 0}},
        {{{"Orientation Vector Angle", "180"}}, {-0.5f, 0.5f, 0}},
        {{{"scale X", "2"}, {"X-Pos", "1"}, {"Z-Pos", "3"}}, {2, 0.5f, 3}},
        {{{"X-Pos", "1"}, {"Rotation Vector Angle", "90"}}, {0, 0.5f, -1.5f}},
        {{{"X-Pos", "1"}, {"Orientation Vector Angle", "90"}}, {1, 0.5f, -0.5f}},
        {{{"Rotation Vector Y", "0"}, {"Rotation Vector Z", "1"}, {"Rotation Vector Angle", "90"}},
         {-0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        CBillBoardModifier3D billboard(nullptr);
        for (const auto& [name, value] : c.params)
            SetParam(billboard, name, value);
        const pallomir::gfx::Vector3 p =
            quarn::math::TransformPoint({0.5f, 0.5f, 0}, billboard.ComputeWorld());
        const std::string what = c.params.empty() ? "defaults" : c.params.back().first;
        EXPECT_NEAR(p.x, c.topRight.x, 1e-5f) << what;
        EXPECT_NEAR(p.y, c.topRight.y, 1e-5f) << what;
        EXPECT_NEAR(p.z, c.topRight.z, 1e-5f) << what;
    }
}

class BillBoard3DDrawing : public ::testing::TestWithParam<BillBoardCase> {};

// A 64x48 output; the camera sees the unit quad over 59 % of the width and 79 % of the height.
TEST_P(BillBoard3DDrawing, DrawsThePictureWhereTheGeometrySays)
{
    const BillBoardCase& c = GetParam();
    OverlayScene scene(64, 48, 64.0f / 48.0f, kBlack);
    ASSERT_TRUE(scene.Started());
    WritePng("quad.png", Quadrants(16));
    CBillBoardModifier3D billboard(nullptr);
    SetParameter(billboard, "Filename", "quad.png");
    SetParameter(billboard, "Texture Filter", "Nearest");
    for (const auto& [name, value] : c.params)
        SetParameter(billboard, name, value);
    const Picture picture = scene.Frame({&billboard});
    for (const Probe& probe : c.probes)
        EXPECT_LE(Distance(picture.At(probe.x, probe.y), probe.color), 3)
            << "at (" << probe.x << ", " << probe.y << "): " << std::hex << picture.At(probe.x, probe.y);
    if (!c.golden) return;
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(std::string("billboard3d_") + c.golden, picture.width,
                                                   picture.height, OverlayScene::Rgba(picture), 3, &message))
        << message;
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, BillBoard3DDrawing,
    ::testing::Values(
        BillBoardCase{"facing",
                      {},
                      {{20, 12, kRed}, {44, 12, kGreen}, {20, 36, kBlue}, {44, 36, kWhite}, {4, 24, kBlack}}},
        // Turned half round about y in place: seen from behind, mirrored.
        BillBoardCase{"turned",
                      {{"Orientation Vector Angle", "180"}},
                      {{20, 12, kGreen}, {44, 12, kRed}, {20, 36, kWhite}, {44, 36, kBlue}}},
        // From behind with culling nothing shows.
        BillBoardCase{nullptr,
                      {{"Orientation Vector Y", "1"},
                       {"Orientation Vector Angle", "180"},
                       {"Backface culling", "true"}},
                      {{20, 12, kBlack}, {44, 36, kBlack}, {32, 24, kBlack}}},
        // Moved right by half a unit, then carried a quarter turn about z with the scene:
        // the right half now stands above the centre.
        BillBoardCase{"placed",
                      {{"X-Pos", "0.5"},
                       {"scale X", "0.5"},
                       {"scale Y", "0.5"},
                       {"Rotation Vector Y", "0"},
                       {"Rotation Vector Z", "1"},
                       {"Rotation Vector Angle", "90"}},
                      {{32, 34, kBlack}, {4, 24, kBlack}}}));

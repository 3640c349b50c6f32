// A material part and the mesh wobbler at work on a mesh drawn on the offscreen device: a
// grid lit from the front by one white light, with fixed-function lighting, so that its
// colour is its material's diffuse colour and its outline follows its vertices.
#include "GfxTestSupport.h"
#include "Modifier/CMaterialModifier.h"
#include "Modifier/CMeshWobblerModifier.h"
#include "OverlayScene.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshInstance.h"
#include "platform/gfx/GfxEnums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace pallomir::test;
using namespace Tolvark::DemoSys;
namespace gfx = pallomir::gfx;

namespace {

// Packed with alpha in the top byte. Both scenes are cleared to it, so a pixel the grid does not
// cover can be compared exactly.
constexpr std::uint32_t kBlack = 0xFF000000u;

// n × n cells over [-1, 1] in x and y, facing -z, drawn with the given material.
std::unique_ptr<quarn::Mesh> Grid(int n, quarn::Material* material)
{
    quarn::SubMeshFrame frame;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            // Rows run from the top down, n + 1 vertices in each: for n = 2, x takes -1, 0 and 1.
            // The float factor comes first, so the division by n is not a whole-number one.
            frame.positions.insert(frame.positions.end(), {-1 + 2.0f * x / n, 1 - 2.0f * y / n, 0});
            frame.normals.insert(frame.normals.end(), {0, 0, -1});
        }
    std::vector<std::uint16_t> indices;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Vertices are numbered row by row: with n = 2, at(1, 1) is 1 * 3 + 1 = 4. The finest
            // grid used here, n = 16, has 289 vertices, well within 16 bits. Each cell's two
            // triangles share the diagonal from top right to bottom left.
            const auto at = [n](int cx, int cy) { return std::uint16_t(cy * (n + 1) + cx); };
            indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x, y + 1), at(x, y + 1), at(x + 1, y),
                                           at(x + 1, y + 1)});
        }
    auto part = std::make_unique<quarn::SubMesh>();
    part->Assign("grid", quarn::SubMesh::kNormalsPresent, false, std::move(indices), {frame});
    // The part is given a plain pointer, so the material has to outlive the mesh; the tests
    // declare it first.
    part->SetMaterial(material);
    auto mesh = std::make_unique<quarn::Mesh>();
    mesh->SubMeshes().push_back(std::move(part));
    return mesh;
}

// Draws the mesh's parts with their materials, seen from eye towards the origin through a
// horizontal field of view of 0.9 over the (letterboxed) viewport.
class MeshDrawer : public CTQModifier<MeshDrawer> {
public:
    MeshDrawer(quarn::Mesh& mesh, gfx::Vector3 eye) : CTQModifier(nullptr), m_mesh(mesh), m_eye(eye) {}
    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type("Mesh Drawer");
        return type;
    }
    IAnimatable* GetAnimatable() override { return nullptr; }
    bool IsAnimatable() override { return false; }
    // The time is ignored. The mesh is drawn as it stands, so a modifier that changes it must come
    // earlier in the frame's list.
    bool Update(const int*) override
    {
        quarn::Core& core = quarn::Core::Instance();
        // The defaults come first, since they would undo the settings made below.
        core.TQSetDefaultStates();
        const gfx::Viewport& viewport = core.GetViewport();
        gfx::Matrix projection;
        // The cotangent of half the field of view, about 2.07. The vertical factor is scaled by
        // width over height to keep proportions when the viewport is not square.
        const float f = 1.0f / std::tan(0.45f);
        projection.m[0][0] = f, projection.m[1][1] = f * float(viewport.width) / float(viewport.height),
        projection.m[2][2] = 20.0f / 19.5f;
        // Depth runs from 0 at a distance of 0.5 to 1 at 20, and the 1 in column 3 copies the view
        // depth into w for the perspective divide.
        projection.m[2][3] = 1, projection.m[3][2] = -0.5f * 20.0f / 19.5f, projection.m[3][3] = 0;
        core.TQSetWorld(gfx::Matrix::Identity());
        core.TQSetView(quarn::math::LookAtLH(m_eye, {0, 0, 0}, {0, 1, 0}));
        core.TQSetProjection(projection);
        gfx::Light light;
        // The light shines along the line of sight. From (0, 0, -3) that is (0, 0, 1), straight
        // against the grid's normals, so the diffuse colour arrives at full strength.
        light.direction = quarn::math::Normalise(quarn::math::Sub({0, 0, 0}, m_eye));
        core.TQSetLight(0, light);
        core.TQEnableLight(0, true);
        core.TQSetRenderState(gfx::RS_LIGHTING, 1);
        core.TQSetRenderState(gfx::RS_AMBIENT, 0);
        // Without culling, neither the winding nor a steep wave can make triangles vanish.
        core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
        core.TQSetVertexShader(nullptr);
        core.TQSetPixelShader(nullptr);
        core.TQSetTexture(0, nullptr);
        // Stage 0 passes the lit vertex colour on untouched and stage 1 ends the chain, so no
        // texture has a say in the result.
        core.TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        core.TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
        core.TQSetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
        for (const auto& part : m_mesh.SubMeshes()) {
            // The material goes on after the states above and before the flush, so that the draw
            // uses its settings too. Each part needs a material.
            part->GetMaterial()->Apply();
            core.TQFlushStates();
            part->Draw();
        }
        return true;
    }

private:
    quarn::Mesh& m_mesh;
    gfx::Vector3 m_eye;
};

void ExpectGolden(const std::string& name, const Picture& picture)
{
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(name, picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

} // namespace

// The part's colour reaches the material the mesh is drawn with.
TEST(MaterialPartGl, ChangesTheColourOfTheMesh)
{
    OverlayScene scene(48, 48, 1.0f, kBlack);
    ASSERT_TRUE(scene.Started());
    quarn::Material paint("paint");
    paint.SetDiffuse(quarn::Color(1, 1, 1, 1));
    auto mesh = Grid(2, &paint);
    MeshDrawer drawer(*mesh, {0, 0, -3});
    // The white frame is the reference: without it, the blue below might not be the part's doing.
    EXPECT_LE(Distance(scene.Frame({&drawer}).At(24, 24), 0xFFFFFFFFu), 3);
    CMaterialModifier part(nullptr);
    part.SetInput(0, &paint);
    SetParameter(part, "Diffuse Color", "4280320255"); // 0xFF2080FF
    const Picture picture = scene.Frame({&part, &drawer});
    EXPECT_LE(Distance(picture.At(24, 24), 0xFF2080FFu), 3) << std::hex << picture.At(24, 24);
    // The grid's edge lies at 2.07 / 3, about 0.69 of the way from centre to border, so this
    // corner shows bare background.
    EXPECT_EQ(picture.At(1, 1), kBlack);
    ExpectGolden("material_part_diffuse", picture);
}

// Seen from the side, the wave through the grid moves along with the time.
TEST(MeshWobblerGl, WobblesTheMeshAtTwoTimes)
{
    OverlayScene scene(48, 48, 1.0f, kBlack);
    ASSERT_TRUE(scene.Started());
    quarn::Material paint("paint");
    paint.SetDiffuse(quarn::Color(0.2f, 1, 0.4f, 1));
    auto mesh = Grid(16, &paint);
    quarn::MeshInstance instance(*mesh);
    // Looking down at 45 degrees turns movement along the normals into a visible change of
    // outline, which a view from straight ahead would mostly hide.
    MeshDrawer drawer(*mesh, {0.0f, 2.5f, -2.5f});
    CMeshWobblerModifier wobbler(nullptr);
    for (const auto& [name, value] : {std::pair{"Amplitude", "0.35"},
                                      {"Frequency", "3.14159"},
                                      {"X Influence", "3"},
                                      {"Y Influence", "1.5"}})
        SetParameter(wobbler, name, value);
    wobbler.SetInput(0, &instance);
    // Only the drawer runs here, so this is the undeformed mesh although the wobbler is already
    // connected.
    const Picture still = scene.Frame({&drawer});
    const Picture early = scene.Frame({&wobbler, &drawer}, 0);
    // At a frequency of 3.14159 radians a second, 500 ms moves the wave by about 1.57, a quarter
    // turn.
    const Picture late = scene.Frame({&wobbler, &drawer}, 500);
    EXPECT_NE(early.texels, still.texels);
    EXPECT_NE(early.texels, late.texels);
    ExpectGolden("wobbler_0ms", early);
    ExpectGolden("wobbler_500ms", late);
    wobbler.ClearInput(0);
    // Exact equality is meant: after the clear, no trace of the deformation may remain.
    EXPECT_EQ(scene.Frame({&drawer}).texels, still.texels);
}

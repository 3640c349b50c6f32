// The mesh wobbler without a device: the positions it hands a mesh's parts at two times,
// what its parameters change, and a mesh let go drawn as it was.
#include "EditorRows.h"
#include "Modifier/CMeshWobblerModifier.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// Three vertices along x at 0, 1 and 2, with normals up (y).
std::unique_ptr<quarn::Mesh> Strip()
{
    auto mesh = std::make_unique<quarn::Mesh>();
    quarn::SubMeshFrame frame;
    frame.positions = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    frame.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    auto part = std::make_unique<quarn::SubMesh>();
    part->Assign("m", quarn::SubMesh::kNormalsPresent, false, {0, 1, 2}, {frame});
    mesh->SubMeshes().push_back(std::move(part));
    return mesh;
}

} // namespace

TEST(MeshWobbler, ListsItsParametersAsTheEditorShowsThem)
{
    CMeshWobblerModifier wobbler(nullptr);
    std::string expected = Row("General", kGroup, "<N/A>", "<N/A>") +
                           Row("Name", "class Tolvark::Data::CTQString", "", "<N/A>") +
                           Row("Function", kGroup, "<N/A>", "<N/A>");
    for (const char* name : {"Amplitude", "Frequency", "Phase"})
        expected += Row(name, kFloat, "0.", "[-20.0,20.0]");
    expected += Row("Influence", kGroup, "<N/A>", "<N/A>");
    for (const char* name : {"X Influence", "Y Influence", "Z Influence"})
        expected += Row(name, kFloat, "0.", "[-20.0,20.0]");
    EXPECT_EQ(Listing(wobbler), expected);
    EXPECT_EQ(wobbler.GetTypeName().Str(), "Effects\\Mesh-Wobbel");
    ASSERT_EQ(wobbler.GetInputCount(), 1u);
    EXPECT_EQ(wobbler.GetInputType(0)->GetName().Str(), "class quarn::MeshInstance");
}

// Quarter turns along x and per second: the wave moves one vertex a second.
TEST(MeshWobbler, MovesVerticesAlongTheirNormalsByTheWave)
{
    auto mesh = Strip();
    quarn::MeshInstance instance(*mesh);
    CMeshWobblerModifier wobbler(nullptr);
    const std::string quarter = std::to_string(std::numbers::pi / 2);
    SetParam(wobbler, "Amplitude", "0.5");
    SetParam(wobbler, "X Influence", quarter.c_str());
    SetParam(wobbler, "Frequency", quarter.c_str());
    wobbler.SetInput(0, &instance);
    const struct {
        int timeMs;
        const char* phase;
        float y[3];
    } cases[] = {
        {0, "0", {0.5f, 0, -0.5f}},          {1000, "0", {0, -0.5f, 0}}, {2000, "0", {-0.5f, 0, 0.5f}},
        {0, quarter.c_str(), {0, -0.5f, 0}}, // a phase of a quarter turn is a second ahead
        {-1000, "0", {0, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        SetParam(wobbler, "Phase", c.phase);
        wobbler.Update(&c.timeMs);
        const std::vector<float>& p = mesh->SubMeshes()[0]->DeformedPositions();
        ASSERT_EQ(p.size(), 9u);
        for (int v = 0; v < 3; ++v) {
            EXPECT_FLOAT_EQ(p[3 * v], float(v)) << c.timeMs << " ms, vertex " << v;
            EXPECT_NEAR(p[3 * v + 1], c.y[v], 1e-6f)
                << c.timeMs << " ms, phase " << c.phase << ", vertex " << v;
            EXPECT_FLOAT_EQ(p[3 * v + 2], 0.0f);
        }
    }
    // Let go, the mesh is drawn as it was.
    wobbler.ClearInput(0);
    EXPECT_TRUE(mesh->SubMeshes()[0]->DeformedPositions().empty());
}

TEST(MeshWobbler, WithoutAMeshTheEngineSideThrowsAndTheModifierWaits)
{
    quarn::MeshWobbler engine;
    try {
        engine.Deform(1.0f);
        ADD_FAILURE() << "deformed nothing";
    } catch (const Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.what(), "Set an input first! (MeshDeformer)");
    }
    CMeshWobblerModifier wobbler(nullptr);
    const int time = 100;
    EXPECT_TRUE(wobbler.Update(&time));
}

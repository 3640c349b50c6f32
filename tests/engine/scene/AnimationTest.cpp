// Controllers, animated objects and cameras: values at times, the cursor walking both
// ways, world matrices down a hierarchy and the view and projection of a camera.
#include "engine/renderqueue/MatrixMath.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/scene/Animated.h"
#include "engine/scene/AnimationController.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshInstance.h"
#include "engine/scene/MeshPacker.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"
#include "engine/scene/SubMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace {

// Sets only the fourth row, so it relies on a new Matrix being the identity. Translation sits in
// that row because points are row vectors, multiplied from the left; a product A * B therefore
// applies A first.
gfx::Matrix Translation(float x, float y, float z)
{
    gfx::Matrix m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

void ExpectPoint(const gfx::Vector3& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST(AnimationTest, FloatControllerInterpolatesAndClampsAndRefusesNegativeTimes)
{
    quarn::AnimationControllerFloat c;
    // No key can produce -7, so an output that was written by mistake would be noticed.
    float value = -7;
    EXPECT_FALSE(c.Evaluate(1.0f, value)) << "no keys";
    c.AddKey(1.0f, 10.0f);
    c.AddKey(3.0f, 30.0f);
    const struct {
        float time, value;
    } cases[] = {{0.5f, 10}, {2.0f, 20}, {5.0f, 30}, {2.9f, 29},
                 {1.1f, 11}, {2.9f, 29}, {3.0f, 30}, {1.0f, 10}};
    // One controller serves all cases, in an order that jumps forwards and backwards, so a
    // position remembered from the last call must not spoil the next. Times outside the keys clamp
    // to the end values; 2.9 lies 1.9 / 2 of the way along, so 10 + 20 * 0.95 = 29.
    for (const auto& k : cases) {
        ASSERT_TRUE(c.Evaluate(k.time, value));
        EXPECT_NEAR(value, k.value, 1e-4f) << k.time;
    }
    value = -7;
    EXPECT_FALSE(c.Evaluate(-1.0f, value));
    EXPECT_EQ(value, -7) << "the output keeps its content";
}

TEST(AnimationTest, CursorWalksBothWaysOverManyKeys)
{
    quarn::AnimationControllerVec c;
    // Squares give every segment its own slope, so interpolating in a neighbouring segment gives a
    // wrong value. At 5.25 the right one gives 25 + 11 * 0.25 = 27.75, while extending the segment
    // from 4 to 5 would give 27.25.
    for (int k = 0; k <= 10; ++k)
        c.AddKey(float(k), {float(k * k), 0, 0});
    gfx::Vector3 v;
    // The times make long jumps in both directions and also stay within one segment, from 5.25 to
    // 5.75.
    for (float t : {9.5f, 0.5f, 5.25f, 5.75f, 2.5f, 9.99f}) {
        ASSERT_TRUE(c.Evaluate(t, v));
        const float k0 = std::floor(t), k1 = k0 + 1;
        EXPECT_NEAR(v.x, k0 * k0 + (k1 * k1 - k0 * k0) * (t - k0), 1e-3f) << t;
    }
}

TEST(AnimationTest, MatrixControllerGivesItsFirstKeyAtNegativeTimesAndAveragesHalfway)
{
    quarn::AnimationControllerTM c;
    const gfx::Matrix a = quarn::math::RotationZ(1.0f);
    const gfx::Matrix b = Translation(4, 2, 0);
    c.AddKey(0.0f, a);
    c.AddKey(2.0f, b);
    gfx::Matrix m;
    // Unlike the float controller, which refuses negative times, this one succeeds and returns the
    // first key bit for bit.
    ASSERT_TRUE(c.Evaluate(-1.0f, m));
    EXPECT_EQ(std::memcmp(&m, &a, sizeof m), 0);
    // Elements are averaged one by one, so the result between a rotation and another matrix need
    // not be a pure rotation. Element [3][0] becomes (0 + 4) / 2 = 2.
    ASSERT_TRUE(c.Evaluate(1.0f, m));
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(m.m[r][col], (a.m[r][col] + b.m[r][col]) / 2, 1e-6f);
}

TEST(AnimationTest, SampledControllerCopiesInterpolatesAndSurvivesEqualTimes)
{
    const float first[2] = {0, 10}, second[2] = {4, 20}, third[2] = {8, 40};
    quarn::SampledAnimationController c(2);
    c.AddSample({1.0f, first});
    c.AddSample({3.0f, second});
    // Has the same time as the sample before it, so the span between the two is 0 and must not be
    // divided by. At exactly 3 the earlier sample answers with 20; later times get the last one,
    // 40.
    c.AddSample({3.0f, third});
    float out[2];
    c.Evaluate(out, 1, 0.0f);
    EXPECT_EQ(out[1], 10);
    c.Evaluate(out, 1, 2.0f);
    EXPECT_FLOAT_EQ(out[0], 2);
    EXPECT_FLOAT_EQ(out[1], 15);
    c.Evaluate(out, 1, 3.0f);
    EXPECT_EQ(out[1], 20);
    c.Evaluate(out, 1, 9.0f);
    EXPECT_EQ(out[1], 40);
    EXPECT_EQ(c.SampleTime(1), 3.0f);
    // There are three samples, so index 3 is one past the end; it gives -1, as a negative index
    // does.
    EXPECT_EQ(c.SampleTime(3), -1.0f);
    EXPECT_EQ(c.SampleTime(-1), -1.0f);
}

TEST(AnimationTest, AnimatedObjectsComposeKeysParentsAndCustomTransforms)
{
    quarn::Animated parent, child, loose;
    parent.Transformation().AddKey(0, Translation(0, 0, 0));
    parent.Transformation().AddKey(1, Translation(10, 0, 0));
    child.Transformation().AddKey(0, Translation(0, 1, 0));
    loose.Transformation().AddKey(0, Translation(0, 1, 0));
    loose.SetInheritParent(false);
    parent.AddChild(&child);
    parent.AddChild(&loose);
    // Only the parent is animated; the call must reach the children, whose world matrices are
    // checked next. Halfway, the parent stands at x = 5, which the child inherits and the loose
    // object does not.
    parent.Animate(0.5f);
    ExpectPoint(quarn::math::TransformPoint({}, child.World()), 5, 1, 0);
    ExpectPoint(quarn::math::TransformPoint({}, loose.World()), 0, 1, 0);
    gfx::Matrix at;
    // Includes the parent at the asked time: x = 10 comes from the parent's key, y = 1 from the
    // child's own.
    child.GetTransformAt(1.0f, at);
    ExpectPoint(quarn::math::TransformPoint({}, at), 10, 1, 0);
    // GetTransformAt moves nothing.
    ExpectPoint(quarn::math::TransformPoint({}, child.World()), 5, 1, 0);

    // Scaled along x, no rotation, moved up 5: (1, 0, 0) goes to (2, 5, 0).
    quarn::Animated custom;
    custom.Transformation().AddKey(0, {});
    custom.SetCustomScale({2, 1, 1});
    custom.SetCustomTranslation({0, 5, 0});
    custom.Animate(0);
    ExpectPoint(quarn::math::TransformPoint({1, 0, 0}, custom.World()), 2, 5, 0);
    // A quarter turn about z, then the scale: (1, 0, 0) turns to (0, 1, 0).
    custom.SetCustomRotation({0, 0, 3}, 3.14159265f / 2);
    // The order shows in the result: turned to (0, 1, 0), the point is untouched by the x scale
    // and moves up to y = 6. Scaling first would give (2, 0, 0), then (0, 2, 0), and end at y = 7.
    // The axis has length 3, so its length must not affect the turn.
    custom.Animate(0);
    ExpectPoint(quarn::math::TransformPoint({1, 0, 0}, custom.World()), 0, 6, 0);

    // The child already hangs below the parent, so accepting this would make a walk down the
    // hierarchy endless.
    EXPECT_THROW(child.AddChild(&parent), std::exception) << "a cycle";
    EXPECT_THROW(parent.AddChild(nullptr), std::exception);
}

TEST(AnimationTest, CameraViewRollAndProjections)
{
    quarn::Camera camera;
    camera.Position().AddKey(0, {0, 0, -10});
    camera.Position().AddKey(1, {0, 0, -20});
    camera.Target().AddKey(0, {0, 0, 0});
    camera.SetAspect(2.0f);
    camera.SetFov(3.14159265f / 2);
    camera.Animate(0.5f);
    ExpectPoint(camera.GetEye(), 0, 0, -15);
    // The eye is midway between its keys, at z = -15, so the target lies 15 in front of it; depth
    // grows along positive z in view space.
    ExpectPoint(quarn::math::TransformPoint({0, 0, 0}, camera.GetView()), 0, 0, 15);
    const gfx::Matrix& p = camera.GetProjection();
    // The field of view is horizontal: 1 / tan(45 degrees) = 1 for x, and y is that times the
    // aspect of 2. The depth terms follow from a near plane at 2 and a far plane at 5000.
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 2.0f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], 5000.0f / 4998.0f, 1e-6f);
    // Copies the view depth into w, which is what makes the perspective division work.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -2.0f * 5000.0f / 4998.0f, 1e-4f);
    EXPECT_EQ(p.m[3][3], 0.0f);

    // A quarter roll turns the view: a point to the right appears above.
    camera.Roll().AddKey(0, 3.14159265f / 2);
    // At time 0 the eye is back at z = -10, hence the depth of 10 below.
    camera.Animate(0.0f);
    ExpectPoint(quarn::math::TransformPoint({1, 0, 0}, camera.GetView()), 0, 1, 10);

    // Without target the camera keeps looking at its fixed point while the eye moves.
    quarn::Camera free;
    free.SetNoTarget(true);
    free.SetLookAt({0, 0, 0});
    free.Position().AddKey(0, {-10, 0, 0});
    free.Position().AddKey(1, {0, 0, -10});
    // A decoy: if the target key were used despite SetNoTarget, the origin would not lie on the
    // view axis.
    free.Target().AddKey(0, {100, 100, 100});
    free.Animate(1.0f);
    ExpectPoint(quarn::math::TransformPoint({0, 0, 0}, free.GetView()), 0, 0, 10);

    quarn::Camera ortho;
    ortho.SetOrthographic(true);
    ortho.SetViewVolume(0.1f, 0.3f);
    ortho.Animate(0);
    // The view volume values act as scales, not as extents: each is doubled, so 0.1 gives 0.2 and
    // 0.3 gives 0.6.
    EXPECT_FLOAT_EQ(ortho.GetProjection().m[0][0], 0.2f);
    EXPECT_FLOAT_EQ(ortho.GetProjection().m[1][1], 0.6f);
    // With 1 here w does not depend on depth, so there is no perspective.
    EXPECT_FLOAT_EQ(ortho.GetProjection().m[3][3], 1.0f);
}

TEST(AnimationTest, PackedEncodings)
{
    // A stream whose minimum equals its maximum decodes to the minimum.
    quarn::QrnWriter out;
    // The pieces follow one another in a single buffer, so they must be read back in the same
    // order and with the same counts. AtEnd then proves that each reader consumed exactly what its
    // writer produced.
    quarn::MeshPacker::WriteFloatStream(out, {2.5f, 2.5f, 2.5f}, 0.001f);
    const std::vector<float> values = {-3.0f, 0.125f, 7.75f, 1e-3f, 2.0f};
    quarn::MeshPacker::WriteFloatStream(out, values, 0.001f);
    quarn::MeshPacker::WriteNormals(out, {0, 0, 1, 1, 0, 0, 0, -1, 0});
    const gfx::Matrix m = quarn::math::RotationZ(0.7f) * Translation(1.5f, -2.25f, 300.0f);
    quarn::MeshPacker::WriteMatrix(out, m);
    quarn::QrnReader in(out.Data().data(), out.Data().size());
    EXPECT_EQ(quarn::MeshPacker::ReadFloatStream(in, 3), (std::vector<float>{2.5f, 2.5f, 2.5f}));
    const std::vector<float> decoded = quarn::MeshPacker::ReadFloatStream(in, 5);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(decoded[i], values[i], 0.001f);
    const std::vector<float> normals = quarn::MeshPacker::ReadNormals(in, 3);
    const float expected[9] = {0, 0, 1, 1, 0, 0, 0, -1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(normals[std::size_t(i)], expected[i], 0.02f) << i;
    const gfx::Matrix unpacked = quarn::MeshPacker::ReadMatrix(in);
    // The fourth row holds the translation, whose largest part is 300, so its tolerance grows with
    // that size to 0.03. The rotation rows stay within 0.001.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(unpacked.m[r][c], m.m[r][c], r == 3 ? 1e-4f * 300 : 1e-3f) << r << c;
    EXPECT_TRUE(in.AtEnd());

    // Values that are not numbers (a damaged file read back) are written without undefined
    // conversions: as the minimum and as angle 0.
    quarn::QrnWriter nan;
    gfx::Matrix broken;
    // Converting a NaN to an integer is undefined in C++, so the writers have to catch it before
    // they quantise.
    broken.m[0][0] = std::nanf("");
    quarn::MeshPacker::WriteMatrix(nan, broken);
    quarn::MeshPacker::WriteFloatStream(nan, {std::nanf(""), 1.0f, 2.0f}, 0.01f);
    quarn::MeshPacker::WriteNormals(nan, {std::nanf(""), 0.0f, 1.0f});
    quarn::QrnReader back(nan.Data().data(), nan.Data().size());
    quarn::MeshPacker::ReadMatrix(back);
    // Only the number of values is checked, together with the end of the data: the stream must
    // stay readable even though its input made no sense.
    EXPECT_EQ(quarn::MeshPacker::ReadFloatStream(back, 3).size(), 3u);
    EXPECT_EQ(quarn::MeshPacker::ReadNormals(back, 1).size(), 3u);
    EXPECT_TRUE(back.AtEnd());

    // A stream that promises more values than it holds, or a symbol size of 0, is refused.
    quarn::QrnWriter bad;
    quarn::MeshPacker::WriteFloatStream(bad, {1, 2}, 0.1f);
    quarn::QrnReader short_(bad.Data().data(), bad.Data().size());
    EXPECT_THROW(quarn::MeshPacker::ReadFloatStream(short_, 1000), std::exception);
    // A copy, so the damage below leaves the intact stream as it was.
    std::vector<std::uint8_t> zero = bad.Data();
    zero[4 + 8] = 0;
    quarn::QrnReader zeroBits(zero.data(), zero.size());
    EXPECT_THROW(quarn::MeshPacker::ReadFloatStream(zeroBits, 2), std::exception);
}

TEST(AnimationTest, SubMeshTangentsBoundsAndVertexAnimation)
{
    // A quad in the xy plane facing -z, u along x and v down y.
    quarn::SubMeshFrame a, b;
    // The second frame is the first moved by 2 along z, so at time t between them every vertex has
    // z = t.
    a.time = 0, b.time = 2;
    a.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    b.positions = {0, 0, 2, 1, 0, 2, 0, 1, 2, 1, 1, 2};
    for (quarn::SubMeshFrame* f : {&a, &b}) {
        f->normals = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
        f->texCoords = {0, 1, 1, 1, 0, 0, 1, 0};
    }
    quarn::SubMesh subMesh;
    subMesh.SetWantsTangents(true);
    subMesh.Assign("m", 0x110, true, {0, 2, 1, 1, 2, 3}, {a, b});
    const quarn::SubMeshFrame& first = subMesh.Frames()[0];
    // Three floats for each of the four vertices. Fatal, since the loop below indexes the array.
    ASSERT_EQ(first.tangents.size(), 12u);
    // The absolute value leaves the sign open: only the axes are fixed, tangents along x and
    // binormals along y.
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(std::fabs(first.tangents[std::size_t(v * 3)]), 1.0f, 1e-5f) << v;
        EXPECT_NEAR(std::fabs(first.binormals[std::size_t(v * 3 + 1)]), 1.0f, 1e-5f) << v;
    }
    gfx::Vector3 centre, reference;
    float radius = 0;
    // Halfway between the frames the quad lies at z = 1. The radius is half the diagonal of a unit
    // square, sqrt(2) / 2, which equals sqrt(0.5), and the reference point is the first vertex.
    ASSERT_TRUE(subMesh.BoundingSphere(1.0f, centre, radius, reference));
    ExpectPoint(centre, 0.5f, 0.5f, 1.0f);
    EXPECT_NEAR(radius, std::sqrt(0.5f), 1e-5f);
    ExpectPoint(reference, 0, 0, 1);
    // Past the last frame the positions stay at that frame; index 2 is the z of the first vertex.
    EXPECT_EQ(subMesh.PositionsAt(5.0f)[2], 2.0f);
    // Ready geometry exists only at the time of a frame. At 1, between two frames, the result is
    // null and a caller needs PositionsAt instead.
    EXPECT_NE(subMesh.GeometryAt(2.0f), nullptr);
    EXPECT_EQ(subMesh.GeometryAt(1.0f), nullptr);

    // Not animated: the first frame whatever the time.
    quarn::SubMesh still;
    still.Assign("m", 0x110, false, {0, 2, 1}, {a, b});
    EXPECT_EQ(still.PositionsAt(2.0f)[2], 0.0f);
    quarn::SubMesh empty;
    EXPECT_FALSE(empty.BoundingSphere(0, centre, radius, reference));
}

} // namespace

namespace {

TEST(AnimationTest, SortKeysOfTransparentParts)
{
    quarn::Mesh mesh;
    // Left without frames on purpose, to see what a part without vertices returns.
    mesh.SubMeshes().push_back(std::make_unique<quarn::SubMesh>());
    quarn::SubMeshFrame frame;
    frame.positions = {0, 0, 0, 1, 0, 2, 0, 1, 1};
    auto part = std::make_unique<quarn::SubMesh>();
    part->Assign("m", 0, false, {0, 1, 2}, {frame});
    mesh.SubMeshes().push_back(std::move(part));
    mesh.Transformation().AddKey(0, {});
    // Created after both parts are in the mesh, because its parts are looked up below by the same
    // indices.
    quarn::MeshInstance instance(mesh);
    const gfx::Matrix worldView = Translation(0, 0, 5);
    const quarn::SubMeshInstance& empty = *instance.Parts()[0];
    // With no vertex to compare, a search for the largest depth keeps its start value 0 and one
    // for the smallest keeps FLT_MAX.
    EXPECT_EQ(empty.SortDepth(quarn::RenderQueue::FURTHEST_POINT, worldView, 0), 0.0f);
    EXPECT_EQ(empty.SortDepth(quarn::RenderQueue::NEAREST_POINT, worldView, 0), FLT_MAX);
    // The world view matrix adds 5 to z, so the three vertices have depths 5, 7 and 6. Their
    // squared distances from the centre (1/3, 1/3, 1) are 11/9, 14/9 and 5/9, which makes the
    // third the closest.
    const quarn::SubMeshInstance& triangle = *instance.Parts()[1];
    EXPECT_FLOAT_EQ(triangle.SortDepth(quarn::RenderQueue::FURTHEST_POINT, worldView, 0), 7.0f);
    EXPECT_FLOAT_EQ(triangle.SortDepth(quarn::RenderQueue::NEAREST_POINT, worldView, 0), 5.0f);
    EXPECT_FLOAT_EQ(triangle.SortDepth(quarn::RenderQueue::BOUNDING_SPHERE_CENTER, worldView, 0), 6.0f);
    // The vertex nearest the centre (1/3, 1/3, 1): the third.
    EXPECT_FLOAT_EQ(triangle.SortDepth(quarn::RenderQueue::CLOSEST_VERTEX, worldView, 0), 6.0f);
    EXPECT_EQ(triangle.GetTriangleCount(), 1u);
    // The centre is the mean of the three corners in the mesh's own space, so the shift by 5 does
    // not appear in it.
    ExpectPoint(triangle.GetTriangleCentre(0), 1.0f / 3, 1.0f / 3, 1.0f);
}

} // namespace

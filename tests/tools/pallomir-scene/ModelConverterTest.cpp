// Models exported by real tools, converted to scene files, read back by the importer and
// compared with what assimp reads from the same files: geometry, bone weights, hierarchy,
// animation at chosen times and the camera's roll. The command line reports what it cannot
// read by name with a non-zero status.
#include "ModelConverter.h"

#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/SceneImporter.h"
#include "support/TempDir.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace gfx = pallomir::gfx;

namespace {

const std::filesystem::path kModels = std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests/data/models";

// The scene as the engine reads it back from the converted file.
std::unique_ptr<quarn::Scene> RoundTrip(const std::filesystem::path& model, bool compressed)
{
    // Passes the model through all three stages: conversion to a scene, export to bytes in memory,
    // and import from those bytes. The importer gets only the file name as the scene's name, not
    // the path.
    const pallomir::scene::Conversion conversion = pallomir::scene::ModelConverter::Convert(model);
    const std::vector<std::uint8_t> bytes = quarn::SceneImporter::Export(*conversion.scene, compressed);
    return quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), model.filename().string());
}

// The returned scene belongs to the importer, so the caller must keep the importer alive while
// using it. Triangulation gives the three indices per face that the index checks count on, and the
// left-handed conversion flips z, texture v and winding to match the engine's side. The tests
// compare vertex by vertex, so these steps must yield the same vertex order as the converter does.
const aiScene* ReadWithAssimp(Assimp::Importer& importer, const std::filesystem::path& model)
{
    return importer.ReadFile(model.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                 aiProcess_GenSmoothNormals | aiProcess_ConvertToLeftHanded);
}

TEST(ModelConverterTest, SkinnedGltfKeepsGeometryWeightsHierarchyAndAnimation)
{
    Assimp::Importer importer;
    const aiScene* source = ReadWithAssimp(importer, kModels / "simple_skin.gltf");
    ASSERT_NE(source, nullptr);
    const aiMesh& mesh = *source->mMeshes[0];
    // Both storage forms go through the same checks; only the position tolerance differs.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const auto scene = RoundTrip(kModels / "simple_skin.gltf", compressed);
        ASSERT_NE(scene, nullptr);
        const quarn::SkinnedMesh* skinned = nullptr;
        // Takes the first mesh that is really a SkinnedMesh, since the scene also holds meshes for
        // the joints.
        for (const auto& m : scene->Meshes())
            if (!skinned) skinned = dynamic_cast<const quarn::SkinnedMesh*>(m.get());
        ASSERT_NE(skinned, nullptr);
        const quarn::SubMesh& part = *skinned->SubMeshes()[0];
        ASSERT_EQ(part.GetVertexCount(), mesh.mNumVertices);
        // A tolerance of zero makes EXPECT_NEAR demand exact positions from the plain file, while
        // the compressed one may be off by 2e-4.
        const float tolerance = compressed ? 2e-4f : 0.0f;
        const quarn::SubMeshFrame& frame = part.Frames()[0];
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            EXPECT_NEAR(frame.positions[v * 3], mesh.mVertices[v].x, tolerance) << v;
            EXPECT_NEAR(frame.positions[v * 3 + 1], mesh.mVertices[v].y, tolerance) << v;
            EXPECT_NEAR(frame.positions[v * 3 + 2], mesh.mVertices[v].z, tolerance) << v;
            EXPECT_NEAR(frame.normals[v * 3 + 1], mesh.mNormals[v].y, 1e-6f) << v;
        }
        ASSERT_EQ(part.Indices().size(), std::size_t(mesh.mNumFaces) * 3);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_EQ(part.Indices()[f * 3 + k], mesh.mFaces[f].mIndices[k]);
        // Each vertex's weights by bone name, against the first four of the skin.
        ASSERT_EQ(skinned->GetSkeleton().bones.size(), mesh.mNumBones);
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w) {
                const aiVertexWeight& weight = mesh.mBones[b]->mWeights[w];
                // Each vertex has four slots, with bone numbers stored as floats. Summing the
                // slots that name bone b lets an unused slot with weight zero do no harm, and a
                // bone missing from the vertex leaves 0, which fails against the source weight.
                // This also requires the skeleton to keep the bones in the source mesh's order.
                float found = 0;
                for (int i = 0; i < 4; ++i)
                    if (part.BlendIndices()[weight.mVertexId * 4 + unsigned(i)] == float(b))
                        found += part.BlendWeights()[weight.mVertexId * 4 + unsigned(i)];
                EXPECT_NEAR(found, weight.mWeight, 1e-6f) << "vertex " << weight.mVertexId << " bone " << b;
            }
        // The joints hang under the skinned node, as in the file.
        ASSERT_EQ(scene->Meshes().size(), 3u);
        // Instance 0 is the skinned node, 1 its child joint and 2 the joint below that; the
        // animation check further down relies on 2 being the animated one.
        EXPECT_EQ(scene->Instances()[1]->GetParent(), scene->Instances()[0].get());
        EXPECT_EQ(scene->Instances()[2]->GetParent(), scene->Instances()[1].get());
        EXPECT_NEAR(scene->GetAnimationLength(), 5.5f, 1e-5f);
        // The animated joint's world position at chosen times equals assimp's channel there.
        const aiNodeAnim& channel = *source->mAnimations[0]->mChannels[0];
        const aiNode* joint = source->mRootNode->FindNode(channel.mNodeName);
        ASSERT_NE(joint, nullptr);
        // Assimp reports 0 ticks per second when the file gives no rate; key times are then taken
        // as seconds.
        const double ticks =
            source->mAnimations[0]->mTicksPerSecond > 0 ? source->mAnimations[0]->mTicksPerSecond : 1;
        for (unsigned k = 0; k < channel.mNumRotationKeys; k += 2) {
            const float t = float(channel.mRotationKeys[k].mTime / ticks);
            scene->Animate(t);
            aiMatrix4x4 expected = joint->mTransformation;
            // Builds the joint's local matrix at this key from unit scale, the key's rotation and
            // the first position key, or the origin if there is none.
            expected = aiMatrix4x4(aiVector3D(1, 1, 1), channel.mRotationKeys[k].mValue,
                                   channel.mNumPositionKeys ? channel.mPositionKeys[0].mValue : aiVector3D());
            // Goes up to the root, putting each parent on the left because assimp's matrices act
            // on column vectors. The ancestors contribute their resting transforms, so this holds
            // only while none of them is animated.
            for (const aiNode* p = joint->mParent; p; p = p->mParent)
                expected = p->mTransformation * expected;
            // Compare the y axis of the joint's world matrix (rows in our convention).
            const gfx::Matrix& world = scene->Instances()[2]->World();
            // Assimp keeps the y axis in the second column (a2, b2, c2), the engine in row 1.
            EXPECT_NEAR(world.m[1][0], expected.a2, 2e-3f) << t;
            EXPECT_NEAR(world.m[1][1], expected.b2, 2e-3f) << t;
            EXPECT_NEAR(world.m[1][2], expected.c2, 2e-3f) << t;
        }
    }
}

TEST(ModelConverterTest, TexturedGltfReferencesItsTextureAndKeepsItsCoordinates)
{
    const pallomir::scene::Conversion conversion =
        pallomir::scene::ModelConverter::Convert(kModels / "BoxTextured/BoxTextured.gltf");
    // The list is checked on the conversion itself, because the reimported scene carries only
    // texture names.
    ASSERT_EQ(conversion.textures.size(), 1u);
    EXPECT_EQ(conversion.textures[0].filename(), "CesiumLogoFlat.png");
    const auto scene = RoundTrip(kModels / "BoxTextured/BoxTextured.gltf", false);
    ASSERT_NE(scene, nullptr);
    const quarn::Material* textured = nullptr;
    // The stage may be null, so it is tested before its layers are counted. If several materials
    // qualify, the last one is kept.
    for (const quarn::Material* m : scene->MaterialList())
        if (m->GetShaderStage(1) && m->GetShaderStage(1)->GetLayerCount() == 1) textured = m;
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->GetShaderStage(1)->GetLayer(0).textureName.Str(), "CesiumLogoFlat.png");
    EXPECT_EQ(textured->GetShaderStage(1)->GetShaderName().Str(), "amb_diffuse_perpixel_tex.vsh");
    Assimp::Importer importer;
    const aiScene* source = ReadWithAssimp(importer, kModels / "BoxTextured/BoxTextured.gltf");
    ASSERT_NE(source, nullptr);
    const aiMesh& mesh = *source->mMeshes[0];
    const quarn::SubMesh* part = nullptr;
    // Meshes without submeshes have no geometry to compare and are passed over.
    for (const auto& m : scene->Meshes())
        if (!m->SubMeshes().empty()) part = m->SubMeshes()[0].get();
    ASSERT_NE(part, nullptr);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        // Two floats per vertex, u then v: vertex 3 has them at 6 and 7. The v values already
        // include the flip that assimp makes in its left-handed conversion.
        EXPECT_FLOAT_EQ(part->Frames()[0].texCoords[v * 2], mesh.mTextureCoords[0][v].x);
        EXPECT_FLOAT_EQ(part->Frames()[0].texCoords[v * 2 + 1], mesh.mTextureCoords[0][v].y);
    }
}

TEST(ModelConverterTest, AnimatedCameraKeepsItsPathTargetAndRoll)
{
    Assimp::Importer importer;
    const aiScene* source = ReadWithAssimp(importer, kModels / "CameraRollAnim.3ds");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->mNumCameras, 1u);
    const auto scene = RoundTrip(kModels / "CameraRollAnim.3ds", true);
    ASSERT_NE(scene, nullptr);
    const quarn::Camera& camera = *scene->Cameras()[0];
    ASSERT_GT(camera.Position().KeyCount(), 2u);
    const auto& path = camera.Position().Keys();
    // Comparing the first and last keys shows that the path covers real distance, which a row of
    // identical keys would not.
    EXPECT_GT(quarn::math::Length(quarn::math::Sub(path.front().value, path.back().value)), 1.0f)
        << "the eye moves";
    // Target and roll must have as many keys as the path, even where the source has no separate
    // track for them.
    EXPECT_EQ(camera.Target().KeyCount(), path.size());
    // Its up vector leans away from the vertical: the roll keys turn the view to match.
    ASSERT_EQ(camera.Roll().KeyCount(), path.size());
    EXPECT_GT(std::fabs(camera.Roll().Keys()[0].value), 0.01f);
    // Assimp measures this angle from the centre line to the edge of the view, so the full field
    // of view is twice as large.
    EXPECT_NEAR(camera.GetFov(), 2 * source->mCameras[0]->mHorizontalFOV, 1e-6f);
}

TEST(ModelConverterTest, CommandLineConvertsListsAndNamesWhatItCannotRead)
{
    const std::string tool = PALLOMIR_SCENE_TOOL;
    auto run = [&](const std::string& arguments) {
        // std::system returns a wait status, not the exit code, so it has to be unpacked; a tool
        // ended by a signal gives -1. Every run overwrites out.txt and err.txt, so their content
        // must be checked before the next run.
        const int status = std::system((tool + " " + arguments + " > out.txt 2> err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("convert --compress " + (kModels / "simple_skin.gltf").string() + " skin.qrn"), 0);
    // Reads the skin.qrn written by the run above, so the order of the two matters.
    EXPECT_EQ(run("info skin.qrn"), 0);
    EXPECT_NE(pallomir::test::ReadFile("out.txt").find("skinned with 2 bone(s)"), std::string::npos)
        << pallomir::test::ReadFile("out.txt");
    EXPECT_NE(run("convert missing.dae out.qrn"), 0);
    EXPECT_NE(pallomir::test::ReadFile("err.txt").find("missing.dae"), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool opens the file.
    std::ofstream("junk.qrn") << "not a scene";
    EXPECT_NE(run("info junk.qrn"), 0);
    EXPECT_NE(pallomir::test::ReadFile("err.txt").find("junk.qrn"), std::string::npos);
    // Missing arguments have a status of their own, 2, where the unreadable files above need only
    // be non-zero.
    EXPECT_EQ(run("convert"), 2);
}

} // namespace

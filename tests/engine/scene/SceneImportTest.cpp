// The scene importer on small generated files: every version gate, plain and compressed
// bodies, the export read back to the same bytes, and damaged files each refused with its
// text (never a crash, an out-of-bounds read or an allocation the file cannot justify).
#include "QrnFixture.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/material/Material.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"
#include "engine/scene/SceneImporter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pallomir::test::QrnFixture;
using Tolvark::Data::Exceptions::CTQException;

// The offset of the first byte that differs, or the shorter size.
std::size_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// A file whose header is refused comes back as null, while damage further inside is thrown as a
// CTQException, so callers have to tell the two apart.
std::unique_ptr<quarn::Scene> Import(const std::vector<std::uint8_t>& bytes)
{
    return quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), "test.qrn");
}

// The logs are closed before reading so that what has been written to them is in the file. Callers
// search for a part of the text, since other messages may stand beside it.
std::string Logged(const char* file)
{
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return pallomir::test::ReadFile(file);
}

// The text an import throws, or "" when it returns.
std::string Failure(const std::vector<std::uint8_t>& bytes)
{
    // An empty result does not prove that a scene was loaded, because a null return ends up here
    // as well.
    try {
        Import(bytes);
    } catch (const CTQException& e) {
        return e.what();
    }
    return "";
}

TEST(SceneImportTest, EveryVersionGateReadsItsLayout)
{
    // The list holds versions on both sides of the fixture's gates, for example 26 and 27 for the
    // material type, 30 and 31 for float colours, and 34 and 35 for the parent's name.
    for (int version : {22, 23, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35})
        for (bool compressed : {false, true}) {
            // Compressed files below version 23 are refused, which the test of refused files
            // covers.
            if (compressed && version < 23) continue;
            SCOPED_TRACE(std::to_string(version) + (compressed ? " compressed" : " plain"));
            QrnFixture fixture;
            fixture.version = version;
            fixture.compressed = compressed;
            // With this off, versions from 33 on also pack their normals when compressed, so the
            // packed path is exercised there too.
            fixture.plainNormals = false;
            // The empty name makes the importer choose the default program that is checked below.
            fixture.stageShader = "";
            const auto scene = Import(fixture.Bytes());
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(scene->GetVersion(), version);
            EXPECT_FLOAT_EQ(scene->GetAnimationLength(), 4.0f);
            EXPECT_EQ(scene->GetSetting(), 7u);
            quarn::Material* material = scene->Materials().FindRessource("mat");
            ASSERT_NE(material, nullptr);
            // Packed colours (up to version 30) are bytes divided by 255.
            EXPECT_NEAR(material->GetDiffuse().r, 0.8f, version > 30 ? 0.0f : 0.5f / 255);
            // The diffuse slot without a shader name gets the per-pixel program.
            EXPECT_EQ(material->GetShaderStage(1)->GetShaderName().Str(), "amb_diffuse_perpixel.vsh");
            ASSERT_EQ(scene->Cameras().size(), 1u);
            // Roll keys exist only from version 32 on, where the fixture writes its two default
            // keys.
            EXPECT_EQ(scene->Cameras()[0]->Roll().KeyCount(), version >= 32 ? 2u : 0u);
            ASSERT_EQ(scene->Lights().size(), 1u);
            EXPECT_FLOAT_EQ(scene->Lights()[0].diffuse.r, 1.0f);
            EXPECT_FLOAT_EQ(scene->Lights()[0].diffuse.g, 0.5f);
            EXPECT_FLOAT_EQ(scene->Lights()[0].diffuse.a, 1.0f);
            EXPECT_FLOAT_EQ(scene->Lights()[0].ambient.r, 0.0f) << "the ambient colour is dropped";
            ASSERT_EQ(scene->Meshes().size(), 1u);
            const quarn::SubMesh& subMesh = *scene->Meshes()[0]->SubMeshes()[0];
            EXPECT_EQ(subMesh.GetMaterial(), material);
            ASSERT_EQ(subMesh.Frames().size(), 1u);
            const quarn::SubMeshFrame& frame = subMesh.Frames()[0];
            const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            // Sixteen bits over a range of 1 give steps of about 0.000015, well inside this
            // tolerance.
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(frame.positions[std::size_t(i)], positions[i], 1e-4f) << i;
            for (int v = 0; v < 3; ++v)
                EXPECT_NEAR(frame.normals[std::size_t(v * 3 + 2)], -1.0f, 1e-3f);
            // Index 5 is the v coordinate of the third vertex, the last of the six values.
            EXPECT_NEAR(frame.texCoords[5], 1.0f, 1e-4f);
            EXPECT_EQ(subMesh.Indices(), (std::vector<std::uint16_t>{0, 1, 2}));
            {
                // The angles of a compressed key only come close to multiples of a quarter turn,
                // so the matrix is compared with a tolerance.
                const auto& key = scene->Meshes()[0]->Transformation().Keys()[0].value;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        EXPECT_NEAR(key.m[r][c], r == c ? 1.0f : 0.0f, 1e-3f) << r << c;
            }
            EXPECT_EQ(scene->Queue().MaterialCount(quarn::RenderQueue::SOLID), 1u);
        }
}

TEST(SceneImportTest, PlainNormalsByteKeepsNormalsUnpackedInACompressedFile)
{
    QrnFixture fixture;
    fixture.compressed = true;
    fixture.plainNormals = true;
    const auto scene = Import(fixture.Bytes());
    ASSERT_NE(scene, nullptr);
    // Positions, texture coordinates and keys are packed here, but the normals are plain floats. A
    // reader ignoring the byte would take the first normal's x, four zero bytes, for the length of
    // a packed stream.
    EXPECT_FLOAT_EQ(scene->Meshes()[0]->SubMeshes()[0]->Frames()[0].normals[2], -1.0f);
}

TEST(SceneImportTest, CameraTargetAndAspect)
{
    QrnFixture fixture;
    // The fixture then writes neither a target key count nor a key, so the reader must skip that
    // part or lose its place in the file.
    fixture.cameraHasTarget = false;
    fixture.cameras = 2;
    const auto scene = Import(fixture.Bytes());
    ASSERT_NE(scene, nullptr);
    const quarn::Camera& camera = *scene->Cameras()[0];
    EXPECT_FALSE(camera.HasTarget());
    EXPECT_EQ(camera.Target().KeyCount(), 0u);
    // Without a device, the player's default shape stands in for the back buffer's.
    EXPECT_NEAR(camera.GetAspect(), 4.0f / 3.0f, 1e-6f);
    // Of the two cameras, "cam" and "cam1", the first in the file becomes the active one.
    EXPECT_EQ(scene->GetActiveCamera(), scene->FindCamera("cam"));
}

TEST(SceneImportTest, ExportReadsBackToTheSameBytes)
{
    for (bool compressed : {false, true})
        for (bool keepNormals : {false, true}) {
            SCOPED_TRACE(std::to_string(compressed) + std::to_string(keepNormals));
            QrnFixture fixture;
            fixture.compressed = compressed;
            fixture.plainNormals = keepNormals;
            // An aspect of 0 would be replaced on import, and the export would then differ from
            // the fixture.
            fixture.aspect = 1.5f;
            // The importer drops the ambient colour, so only a file with zeros there can come back
            // unchanged.
            fixture.lightAmbient = 0;
            const auto scene = Import(fixture.Bytes());
            ASSERT_NE(scene, nullptr);
            const std::vector<std::uint8_t> first =
                quarn::SceneImporter::Export(*scene, compressed, keepNormals);
            const auto again = Import(first);
            ASSERT_NE(again, nullptr);
            const std::vector<std::uint8_t> second =
                quarn::SceneImporter::Export(*again, compressed, keepNormals);
            // This holds for packed data too: a file exported once must survive another import and
            // export without drifting.
            EXPECT_EQ(second, first) << "from byte " << FirstDifference(first, second);
            // Only plain files are also compared with the fixture's bytes. A compressed file is
            // held to the engine's own first export, not to the fixture's way of packing.
            if (!compressed) {
                EXPECT_EQ(first, fixture.Bytes()) << "a plain file is written as it was read; from byte "
                                                  << FirstDifference(first, fixture.Bytes());
            }
        }
}

TEST(SceneImportTest, RefusedFilesGiveNoSceneWithTheReasonLogged)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* logged;
    };
    QrnFixture v21;
    v21.version = 22;
    std::vector<std::uint8_t> tooOld = v21.Bytes();
    // The version is one byte behind the magic's 4-byte length and 20 characters.
    tooOld[4 + 20] = 21;
    std::vector<std::uint8_t> negative = v21.Bytes();
    // The byte is read as signed, so 200 turns into 200 - 256 = -56, which is the number the log
    // shows.
    negative[4 + 20] = 200;
    std::vector<std::uint8_t> badMagic = QrnFixture().Bytes();
    // Offset 5 is the second character of the magic, after the length and the first letter.
    badMagic[5] = 'X';
    // Little-endian, these bytes announce a string of 256 characters, of which none follow.
    std::vector<std::uint8_t> longMagic = {0x00, 0x01, 0x00, 0x00};
    QrnFixture compressed22;
    compressed22.version = 22;
    compressed22.compressed = true;
    const Case cases[] = {
        {"wrong magic", badMagic, "does not appear to be a valid quarn file"},
        {"magic of 256 bytes", longMagic, "does not appear to be a valid quarn file"},
        {"empty", {}, "does not appear to be a valid quarn file"},
        {"version 21", tooOld,
         "[quarn][importer]: Version in .qrn file: 21\r\n[quarn][importer]: Your Version: 35"},
        {"version 200", negative, "[quarn][importer]: Version in .qrn file: -56"},
        {"compressed version 22", compressed22.Bytes(), "smaller than a critical point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These refusals return null and do not throw; an exception would fail the test.
        EXPECT_EQ(Import(c.bytes), nullptr);
        EXPECT_NE(Logged("Error.log").find(c.logged), std::string::npos) << Logged("Error.log");
    }
}

TEST(SceneImportTest, DamagedFilesAreRefusedWithTheirText)
{
    struct Case {
        const char* name;
        QrnFixture fixture;
        const char* text;
    };
    // Each case states only what it changes in an otherwise sound default fixture, so the damage
    // is the only reason left for a refusal.
    auto with = [](auto change) {
        QrnFixture f;
        change(f);
        return f;
    };
    // The counts and indices are taken at their edges: index 3 is the first one past three
    // vertices, and key counts of 0 and -3 cover both empty and negative. Material type 1 is set
    // without an effect file, so a plain record follows it.
    const Case cases[] = {
        {"unknown material type", with([](QrnFixture& f) { f.materialType = 7; }),
         "[quarn][importer]: Unknown material type encountered...too old engine version?"},
        {"effect material without an effect layer", with([](QrnFixture& f) { f.materialType = 1; }),
         "effect material"},
        {"mesh name of 1024 bytes", with([](QrnFixture& f) { f.meshName.assign(1024, 'm'); }),
         "Could not De-Serialize Mesh.. "},
        {"no transformation key", with([](QrnFixture& f) { f.meshKeys = 0; }),
         "[quarn][AnimationControllerTM]: Number of read keys is 0. Miserable."},
        {"negative key count", with([](QrnFixture& f) { f.meshKeys = -3; }),
         "Number of read keys is -3. Miserable."},
        {"no camera", with([](QrnFixture& f) { f.cameras = 0; }),
         "Number of cameras in scene is 0! Aborting."},
        {"index beyond the vertices", with([](QrnFixture& f) { f.index2 = 3; }), "Index 3 of 3 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string failure = Failure(c.fixture.Bytes());
        // An import that succeeds gives an empty text, in which the expected one cannot be found,
        // so the case fails.
        EXPECT_NE(failure.find(c.text), std::string::npos) << c.name << ": " << failure;
    }
}

// Overwrites the 32-bit value at an offset.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

TEST(SceneImportTest, AbsurdCountsAreRefusedBeforeAnythingIsAllocated)
{
    const std::vector<std::uint8_t> bytes = QrnFixture().Bytes();
    // The material count follows the magic's length (4), its characters (20) and the version byte
    // (1), at offset 25.
    const std::size_t materialCount = 4 + 20 + 1;
    // The largest signed count and -1 bracket the absurd values: one promises far more records
    // than the file has bytes, the other would become huge if taken as unsigned.
    EXPECT_NE(Failure(Patched(bytes, materialCount, 0x7FFFFFFF)).find("Impossible material count 2147483647"),
              std::string::npos);
    EXPECT_NE(Failure(Patched(bytes, materialCount, 0xFFFFFFFF)).find("Impossible material count -1"),
              std::string::npos);
    // Every prefix of a sound file is refused with a text, never read beyond its end.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        // Stays null when the import throws, so the check after the try block sees only scenes
        // that were really loaded.
        std::unique_ptr<quarn::Scene> scene;
        try {
            scene = Import(prefix);
        } catch (const CTQException& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // A file that ends right before its clone section reads: that section is optional.
        if (scene) {
            // The clone section of this file is a single 4-byte count, so the one acceptable cut
            // is 4 bytes before the end.
            EXPECT_EQ(size, bytes.size() - 4) << "a truncated file loaded";
        }
    }
    // The shortened file without its clone section leaves this note in the log.
    EXPECT_NE(Logged("Info.log").find("No clone information found..."), std::string::npos);
}

TEST(SceneImportTest, ParentNamesBuildTheHierarchyAndCyclesAreRefused)
{
    // A mesh naming itself finds no other mesh of that name and stays at the top.
    QrnFixture self;
    // The mesh is called "tri" and parent names match without regard to case, as "Body" and "body"
    // show below. The mesh would therefore find itself if it were not left out of the search.
    self.parentName = "TRI";
    const auto scene = Import(self.Bytes());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Instances()[0]->GetParent(), nullptr);
    EXPECT_NE(Logged("Error.log")
                  .find("[scene][loadall]: Mesh has loaded a parent name, but parent was not found! "
                        "No hierarchy was built!"),
              std::string::npos);

    // Builds a file from pairs of mesh name and parent name. The camera and the key at time 0 are
    // there because the importer refuses a scene without cameras and a mesh without transformation
    // keys.
    auto build = [](const std::vector<std::pair<const char*, const char*>>& meshes) {
        quarn::Scene scene("h.qrn", 35);
        auto camera = std::make_unique<quarn::Camera>();
        camera->SetName("cam");
        scene.AddCamera(std::move(camera));
        for (const auto& [name, parent] : meshes) {
            auto mesh = std::make_unique<quarn::Mesh>();
            mesh->SetName(name);
            mesh->SetParentName(parent);
            mesh->Transformation().AddKey(0, {});
            scene.AddMesh(std::move(mesh));
        }
        return quarn::SceneImporter::Export(scene, false);
    };
    // "arm" comes before its parent "body", so parents can only be resolved once all meshes are
    // read. The instances keep the order of the file: arm is 0, body is 1 and hand is 2.
    const auto tree = Import(build({{"arm", "Body"}, {"body", ""}, {"hand", "arm"}}));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Instances()[0]->GetParent(), tree->Instances()[1].get());
    EXPECT_EQ(tree->Instances()[2]->GetParent(), tree->Instances()[0].get());
    // Following the parents leads from a to c, from c to b and from b back to a.
    EXPECT_NE(Failure(build({{"a", "c"}, {"b", "a"}, {"c", "b"}})).find("form a cycle"), std::string::npos);
}

TEST(SceneImportTest, SkinnedMeshShadersAndSkinChecks)
{
    // Built in memory with the engine's writer: a skinned mesh whose vertices follow bones 0
    // and 2, written and read back.
    quarn::Scene scene("skin.qrn", 35);
    auto material = std::make_unique<quarn::Material>("skin");
    auto stage = std::make_unique<quarn::ShaderStage>();
    // The plain name is given on purpose: adding a skinned mesh that uses this material is what
    // should turn it into the skinned variant.
    stage->SetShaderName("amb_diffuse.vsh");
    material->SetShaderStage(6, std::move(stage));
    scene.AddMaterial(std::move(material));
    auto camera = std::make_unique<quarn::Camera>();
    camera->SetName("cam");
    scene.AddCamera(std::move(camera));
    auto mesh = std::make_unique<quarn::SkinnedMesh>();
    mesh->SetName("body");
    quarn::SubMeshFrame frame;
    frame.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    auto subMesh = std::make_unique<quarn::SubMesh>();
    subMesh->Assign("skin", 0, false, {0, 1, 2}, {frame});
    mesh->SubMeshes().push_back(std::move(subMesh));
    mesh->Transformation().AddKey(0, {});
    // The skin needs one entry for each of the three vertices. Vertex 0 is left without
    // influences, to show that it comes back as zeros.
    mesh->GetSkin().vertices.resize(3);
    // An influence is a bone identifier and a weight: vertex 1 follows bone 2 alone, vertex 2
    // follows bone 0 by a quarter and bone 2 by three quarters.
    mesh->GetSkin().vertices[1][0] = {2, 1.0f};
    mesh->GetSkin().vertices[2][0] = {0, 0.25f};
    mesh->GetSkin().vertices[2][1] = {2, 0.75f};
    // The identifiers leave a gap at 1, so a bone's identifier and its place in the list differ
    // and cannot be mixed up unnoticed.
    for (std::int32_t id : {0, 2}) {
        quarn::SkeletonBone bone;
        bone.id = id;
        bone.keys.AddKey(0, {});
        mesh->GetSkeleton().bones.push_back(bone);
    }
    scene.AddMesh(std::move(mesh));
    const std::vector<std::uint8_t> good = quarn::SceneImporter::Export(scene, false);
    const auto read = Import(good);
    ASSERT_NE(read, nullptr);
    const quarn::Material* skin = read->Materials().FindRessource("skin");
    // Renamed when the mesh came in, and not a second time when read back.
    EXPECT_EQ(skin->GetShaderStage(6)->GetShaderName().Str(), "amb_diffuse_skinned.vsh");
    const quarn::SubMesh& part = *read->Meshes()[0]->SubMeshes()[0];
    // Each vertex has four weights, with unused places filled with 0.
    EXPECT_EQ(part.BlendWeights(), (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 0.25f, 0.75f, 0, 0}));
    // The indices are bone identifiers stored as floats: the second bone appears as 2, not as its
    // list position 1.
    EXPECT_EQ(part.BlendIndices(), (std::vector<float>{0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0}));
    ASSERT_EQ(read->Instances()[0]->Bones().size(), 2u);
    EXPECT_EQ(read->Instances()[0]->Bones()[1]->GetId(), 2);

    // A bone beyond the constant registers is refused.
    quarn::Skeleton skeleton;
    quarn::QrnWriter out;
    // One bone with identifier 48, then a single key at time 0 whose matrix is the 16 floats
    // below. The record is otherwise complete, so the identifier, the first one past 47, is what
    // gets it refused.
    out.I32(1), out.I32(48), out.U8(0), out.I32(1), out.Float(0);
    for (int i = 0; i < 16; ++i)
        out.Float(0);
    quarn::QrnReader in(out.Data().data(), out.Data().size());
    quarn::QrnContext context;
    try {
        skeleton.Read(in, context);
        // Reached only if Read returns normally, which would mean the identifier was accepted.
        ADD_FAILURE() << "bone 48 read";
    } catch (const CTQException& e) {
        EXPECT_NE(std::string(e.what()).find("Bone identifier 48 is outside 0 to 47"), std::string::npos);
    }
}

} // namespace

// Models made by other tools, converted and read back, drawn by the scene through the render
// queue and the built-in programs on the offscreen device: a skinned mesh at two times of its
// animation, a camera that rolls, a textured box. Pictures against tests/golden/scene_*.png.
#include "ModelConverter.h"

#include "GfxTestSupport.h"
#include "engine/core/Core.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/SceneImporter.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gfx = pallomir::gfx;
using pallomir::test::OffscreenParameters;

namespace {

constexpr std::uint32_t kSize = 64;
const std::filesystem::path kModels = std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests/data/models";

class SceneGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(core.TQInit(nullptr, OffscreenParameters(kSize, kSize, quarn::TQFMT_A8R8G8B8)),
                  quarn::S_OK);
        core.TQSetDefaultStates();
        quarn::TextureManager::Instance();
        quarn::ShaderManager::Instance().RegisterBuiltIns();
        core.SetClearColor(0xFF182028u);
    }
    void TearDown() override
    {
        scene.reset();
        quarn::ShaderManager::Release();
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    void Load(const std::filesystem::path& model)
    {
        // Textures are found by name where the scene file is, here the working folder.
        const pallomir::scene::Conversion conversion = pallomir::scene::ModelConverter::Convert(model);
        for (const auto& texture : conversion.textures)
            std::filesystem::copy_file(texture, texture.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        const std::vector<std::uint8_t> bytes = quarn::SceneImporter::Export(*conversion.scene, true);
        scene = quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), model.filename().string());
        ASSERT_NE(scene, nullptr);
        // A warm key light in front and a cool one behind, so both faces of thin parts show.
        quarn::Light key, back;
        key.position = {-20, 30, -40};
        key.diffuse = {1.0f, 0.95f, 0.85f, 1.0f};
        back.position = {10, -10, 40};
        back.diffuse = {0.3f, 0.5f, 1.0f, 1.0f};
        scene->Lights() = {key, back};
    }
    std::vector<std::uint8_t> Frame(float seconds)
    {
        core.TQSetDefaultStates();
        core.TQSetViewport(false, 0, 0, int(kSize), int(kSize));
        core.TQBeginRender(true);
        scene->Render(seconds);
        core.TQSetVertexDeclaration(nullptr);
        core.TQEndRender(false, nullptr);
        std::vector<std::uint8_t> rgba;
        EXPECT_GE(core.TQReadBackBuffer(gfx::ReadbackFormat::Rgba, rgba), 0);
        return rgba;
    }
    void ExpectGolden(const std::string& name, const std::vector<std::uint8_t>& rgba)
    {
        std::string message;
        EXPECT_TRUE(gfx::test::MatchesGolden(name, kSize, kSize, rgba, 3, &message)) << message;
    }
    // Pixels that differ from the clear colour: something was drawn.
    static int Covered(const std::vector<std::uint8_t>& rgba)
    {
        int covered = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            covered += !(rgba[i] == 0x18 && rgba[i + 1] == 0x20 && rgba[i + 2] == 0x28);
        return covered;
    }

    quarn::Core& core = quarn::Core::Instance();
    std::unique_ptr<quarn::Scene> scene;
};

TEST_F(SceneGlTest, SkinnedMeshBendsWithItsBones)
{
    Load(kModels / "simple_skin.gltf");
    const std::vector<std::uint8_t> rest = Frame(0.0f);
    const std::vector<std::uint8_t> bent = Frame(2.0f);
    EXPECT_GT(Covered(rest), 40);
    EXPECT_NE(rest, bent);
    ExpectGolden("scene_skin_0s", rest);
    ExpectGolden("scene_skin_2s", bent);
    // Each bone's world matrix, transposed, in the four registers from 64 + 4 × its id.
    for (const auto& instance : scene->Instances())
        for (const auto& bone : instance->Bones()) {
            float registers[16] = {};
            core.GetDevice()->GetVertexShaderConstantF(64 + 4 * std::uint32_t(bone->GetId()), registers, 4);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(registers[r * 4 + c], bone->World().m[c][r]) << bone->GetId();
        }
}

TEST_F(SceneGlTest, CameraFollowsItsPathAndRolls)
{
    // The textured box seen by a camera that circles it and rolls a quarter turn.
    Load(kModels / "BoxTextured/BoxTextured.gltf");
    auto camera = std::make_unique<quarn::Camera>();
    camera->SetName("orbit");
    camera->SetAspect(1.0f);
    camera->SetNear(0.1f);
    camera->SetFar(100.0f);
    camera->Position().AddKey(0, {0.0f, 1.0f, -3.0f});
    camera->Position().AddKey(3, {3.0f, 1.0f, 0.0f});
    camera->Target().AddKey(0, {0, 0, 0});
    camera->Roll().AddKey(0, 0.0f);
    camera->Roll().AddKey(3, 1.5707963f);
    quarn::Camera* orbit = camera.get();
    scene->AddCamera(std::move(camera));
    scene->SetActiveCamera(orbit);
    const std::vector<std::uint8_t> start = Frame(0.0f);
    const std::vector<std::uint8_t> later = Frame(3.0f);
    EXPECT_GT(Covered(start), 200);
    EXPECT_GT(Covered(later), 200);
    EXPECT_NE(start, later);
    ExpectGolden("scene_camera_roll_0s", start);
    ExpectGolden("scene_camera_roll_3s", later);
}

TEST_F(SceneGlTest, TexturedBox)
{
    Load(kModels / "BoxTextured/BoxTextured.gltf");
    const std::vector<std::uint8_t> box = Frame(0.0f);
    EXPECT_GT(Covered(box), 200);
    ExpectGolden("scene_textured_box", box);
}

} // namespace

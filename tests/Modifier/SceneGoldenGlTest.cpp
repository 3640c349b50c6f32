// The scene modifier and its parts drawn on the offscreen device: a moving mesh at two
// times, a camera moved through its parameters, a light switched and recoloured, and the
// motion blur's trail. Pictures against tests/golden/scenemod_*.png.
#include "EffectScene.h"
#include "Modifier/CCameraModifier.h"
#include "Modifier/CLightModifier.h"
#include "Modifier/CSceneModifier.h"
#include "Modifier/MotionBlur.h"
#include "QrnFixture.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace pallomir::test;
using Tolvark::DemoSys::IEntity;

namespace {

// Loads a small animated scene through CSceneModifier, draws it at 64 by 64 pixels and compares
// the frames both with stored pictures and with one another. SetUp writes the scene file and loads
// it through the "FileName" parameter, so a test body starts with published outputs that a part
// modifier can connect to. Frame takes the modifiers under test and puts the scene after them in
// the list. The direct comparisons between frames catch a parameter that has no effect.
constexpr std::uint32_t kSize = 64;

class SceneGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running, so a machine without a device
        // reports a skip and not a failure.
        if (!effects.Started()) GTEST_SKIP() << "no offscreen device";
        QrnFixture fixture;
        fixture.meshKeys = 5;
        fixture.meshStepX = -1.0f;
        fixture.roll = {{0.0f, 0.0f}};
        // The triangle faces positive z; the fixed stages draw it.
        fixture.cameraZ = 4.0f;
        fixture.stageShader.clear();
        const std::vector<std::uint8_t> bytes = fixture.Bytes();
        file = (dir.path() / "moving.qrn").string();
        WriteFile(file, std::string(bytes.begin(), bytes.end()));
        SetParameter(scene, "FileName", file.c_str());
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the scene
        // and its outputs without checking them again.
        ASSERT_NE(scene.GetScene(), nullptr);
    }
    Picture Frame(std::vector<IEntity*> before, int timeMs)
    {
        before.push_back(&scene);
        return effects.Frame(before, timeMs);
    }
    // Pixels that differ from black: something was drawn.
    static int Covered(const Picture& picture)
    {
        int n = 0;
        // The mask drops the alpha byte, so opaque black, 0xFF000000, counts as not covered.
        for (std::uint32_t texel : picture.texels)
            n += (texel & 0xFFFFFFu) != 0;
        return n;
    }

    // Members are destroyed in reverse order: the scene modifier goes first, while the device it
    // was drawn on still exists.
    EffectScene effects{kSize, kSize};
    TempDir dir;
    std::string file;
    CSceneModifier scene{nullptr};
};

TEST_F(SceneGolden, TheSceneMovesWithTheDemoClock)
{
    const Picture start = Frame({}, 0);
    const Picture later = Frame({}, 1500);
    ASSERT_GT(Covered(start), 20);
    EXPECT_NE(start.texels, later.texels);
    ExpectGolden("scenemod_scene_0ms", start);
    ExpectGolden("scenemod_scene_1500ms", later);
    // Twice the speed reaches the same picture at half the demo time.
    SetParameter(scene, "Playback Speed", "200");
    // 750 ms at 200 % is scene time 1500, the same moment as before, so the texels must match
    // exactly and need no tolerance.
    EXPECT_EQ(Frame({}, 750).texels, later.texels);
}

TEST_F(SceneGolden, ACameraPartMovesAndTurnsTheView)
{
    CCameraModifier camera(nullptr);
    // With one camera in the file, output 2 is that camera and output 3 the light.
    camera.SetInput(0, scene.GetOutput(2));
    SetParameter(camera, "Static", "true");
    SetParameter(camera, "X-Pos", "1.5");
    SetParameter(camera, "Z-Pos", "3");
    SetParameter(camera, "Target-XPos", "0.5");
    SetParameter(camera, "FOV", "60");
    const Picture moved = Frame({&camera}, 0);
    SetParameter(camera, "Z-Asis-Rotation", "45");
    const Picture turned = Frame({&camera}, 0);
    EXPECT_NE(moved.texels, turned.texels);
    ExpectGolden("scenemod_camera_moved", moved);
    ExpectGolden("scenemod_camera_turned", turned);
}

TEST_F(SceneGolden, ALightPartRecoloursAndSwitchesTheLight)
{
    CLightModifier light(nullptr);
    light.SetInput(0, scene.GetOutput(3));
    SetParameter(light, "Diffuse", "4294901760"); // opaque red
    SetParameter(light, "Multiplier", "0.75");
    const Picture red = Frame({&light}, 0);
    SetParameter(light, "Enabled", "false");
    const Picture off = Frame({&light}, 0);
    EXPECT_NE(red.texels, off.texels);
    ExpectGolden("scenemod_light_red", red);
    ExpectGolden("scenemod_light_off", off);
}

TEST_F(SceneGolden, TheMotionBlurTrailsTheMovingMesh)
{
    // The blur is not passed to Frame. Connecting it registers it with the scene as a post effect,
    // so it is drawn along with the scene until ClearInput takes it out again.
    MotionBlur blur(nullptr);
    blur.SetInput(0, scene.GetScene());
    // Spacing counts sixtieths of a second, so the four ghosts lie 10/60 s apart and the oldest
    // shows the mesh at about 0.83 s.
    SetParameter(blur, "Spacing", "10");
    SetParameter(blur, "# Frames", "4");
    SetParameter(blur, "Trail-Alpha", "0.6");
    const Picture trailed = Frame({}, 1500);
    blur.ClearInput(0);
    const Picture plain = Frame({}, 1500);
    EXPECT_GT(Covered(trailed), Covered(plain));
    ExpectGolden("scenemod_motionblur", trailed);
}

} // namespace

// The scene modifier and its part modifiers without a device: what the editor lists, what a
// load publishes and what a failed one keeps, the scene clock in all its modes, and what
// each part modifier writes into the camera, light or mesh instance it is connected to.
#include "DemoSys/CTQController.h"
#include "EditorRows.h"
#include "IO/CTQLog.h"
#include "Modifier/CCameraModifier.h"
#include "Modifier/CLightModifier.h"
#include "Modifier/CMeshInstanceModifier.h"
#include "Modifier/CSceneModifier.h"
#include "Modifier/MotionBlur.h"
#include "QrnFixture.h"
#include "engine/resources/CResourceManagerModifierData.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"
#include "support/ExceptionText.h"
#include "support/RecordingPresenter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
namespace gfx = pallomir::gfx;

namespace {

// Drives the scene modifier, its camera, light and mesh instance parts and the motion blur through
// parameters and input slots, then reads the results from the scene objects. Tests that need a
// scene write a fixture file into a temporary folder, load it through "FileName" and take the
// objects from the outputs: the renderable, the mesh instance, the cameras, the light, the
// resources and last the scene. A part connected with SetInput first reads its object's state into
// its parameters and afterwards writes parameter changes back. Loading again replaces those
// objects and disconnects the parts, so a pointer taken from an earlier load must not be used
// after it.
const char* const kString = "class Tolvark::Data::CTQString";
const char* const kFile = "class Tolvark::Data::CTQFileName";
const char* const kEnum = "class Tolvark::Data::CTQEnum";
const char* const kColor = "class quarn::Color";
const char* const kUShort = "class Tolvark::Data::CTQObject<unsigned short,unsigned short>";
// A colour is listed as one unsigned 32 bit number, so its range ends at 2^32 - 1.
const char* const kColorRange = "[0,4294967295]";

// Joins the rows into one string, because a listing is compared as a whole: a missing, extra or
// moved row fails just like a changed one.
std::string Rows(const std::vector<std::string>& rows)
{
    std::string out;
    for (const auto& row : rows)
        out += row;
    return out;
}

// A scene file of the importer's fixture with its cameras, written into a folder.
std::string WriteScene(const TempDir& dir, const char* name, std::uint16_t cameras = 1,
                       const char* mesh = "tri")
{
    QrnFixture fixture;
    fixture.cameras = cameras;
    fixture.meshName = mesh;
    const std::vector<std::uint8_t> bytes = fixture.Bytes();
    const std::string path = (dir.path() / name).string();
    // The string is built from a pair of iterators, so zero bytes in the binary data are kept and
    // do not end it early.
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Sets "Playback Speed" from the demo time: speed = t / 5 (200 % at one second).
class RampController : public CTQController<RampController> {
public:
    // The controller starts without a parameter. Attach has to connect it before Update is called,
    // because Update writes through m_pParam.
    RampController() : CTQController(nullptr) {}
    bool Update(const int* timeMs) override
    {
        // Counted so that a test can tell how many steps the integration took, not just what it
        // summed up to.
        ++evaluations;
        // Integer division: 10 ms gives a speed of 2 and 1000 ms gives 200. The value is written
        // into the parameter's object directly, without a call to Notify.
        m_pParam->GetObj()->FromString(std::to_string(*timeMs / 5).c_str());
        return true;
    }
    const Data::CTQString& GetTypeName() const override
    {
        // The name is returned by reference, so it has to outlive the call; a static does.
        static const Data::CTQString type("Ramp");
        return type;
    }
    IAnimatable* GetAnimatable() override { return nullptr; }
    int evaluations = 0;
};

// Checks the listings with nothing loaded or connected, so the values shown are the defaults. The
// scene modifier already has one output in this state, while the parts have none until they are
// connected.
TEST(SceneModifier, ListsTheParametersOfAllFourModifiers)
{
    // The order of the names matters, because the scene receives the position in this list:
    // "Assigned id" is the fifth name and arrives as 4, and the default "Center of bounding
    // sphere" is at position 2.
    const std::string sorting = "Furthest Point,Nearest Point,Center of bounding sphere,Closest Vertex to "
                                "bounding sphere center,Assigned id,World Transform Z Coordinate,Triangle "
                                "based sorting,3DSMax Compliant";
    const std::string scene = Rows({
        Row("Parameters", kGroup, "<N/A>", "<N/A>"),
        Row("FileName", kFile, "", "Quarn Scene Files (*.qrn)|*.qrn"),
        Row("Camera", kUShort, "0", "[0,1000]"),
        Row("Alpha Sorting Strategy", kEnum, "Center of bounding sphere", sorting.c_str()),
        Row("Culling", kBool, "true", "true,false"),
        Row("Timing", kGroup, "<N/A>", "<N/A>"),
        Row("Playback Speed", kInt, "100", "[-5000,5000]"),
        Row("Current Time", kInt, "-1", kIntRange),
        Row("Loop Playback", kBool, "false", "true,false"),
    });
    // Ten full turns in either direction.
    const char* const rotation = "[-3600.0,3600.0]";
    // Floats are listed with twelve significant digits, which shows the rounding of the stored
    // value: 0.8f reads 0.800000011921 and 1.3f reads 1.29999995232. Whole numbers keep a bare
    // point, as in "1000.".
    const std::string camera = Rows({
        Row("Parameters", kGroup, "<N/A>", "<N/A>"),
        Row("Name", kString, "", "<N/A>"),
        Row("Static", kBool, "false", "true,false"),
        Row("Positions", kGroup, "<N/A>", "<N/A>"),
        Row("X-Pos", kFloat, "0.", kFloatRange),
        Row("Y-Pos", kFloat, "0.", kFloatRange),
        Row("Z-Pos", kFloat, "0.", kFloatRange),
        Row("Target-XPos", kFloat, "0.", kFloatRange),
        Row("Target-YPos", kFloat, "0.", kFloatRange),
        Row("Target-ZPos", kFloat, "0.", kFloatRange),
        Row("Custom Rotation", kGroup, "<N/A>", "<N/A>"),
        Row("X-Asis-Rotation", kFloat, "0.", rotation),
        Row("Y-Asis-Rotation", kFloat, "0.", rotation),
        Row("Z-Asis-Rotation", kFloat, "0.", rotation),
        Row("Look", kGroup, "<N/A>", "<N/A>"),
        Row("FOV", kFloat, "0.800000011921", kFloatRange),
        Row("Near Clip", kFloat, "0.", kFloatRange),
        Row("Far Clip", kFloat, "1000.", kFloatRange),
        Row("Aspect Ratio", kFloat, "1.29999995232", "[0.0,]"),
        Row("Orthographic", kBool, "false", "true,false"),
        Row("View Volume Width", kFloat, "0.10000000149", kFloatRange),
        Row("View Volume Height", kFloat, "0.10000000149", kFloatRange),
    });
    const std::string light = Rows({
        Row("General", kGroup, "<N/A>", "<N/A>"),
        Row("Name", kString, "", "<N/A>"),
        Row("Enabled", kBool, "true", "true,false"),
        Row("Multiplier", kFloat, "1.", "[-100.000,100.000]"),
        Row("Position", kGroup, "<N/A>", "<N/A>"),
        Row("X-Pos", kFloat, "0.", kFloatRange),
        Row("Y-Pos", kFloat, "0.", kFloatRange),
        Row("Z-Pos", kFloat, "0.", kFloatRange),
        Row("Color Components", kGroup, "<N/A>", "<N/A>"),
        Row("Diffuse", kColor, "0", kColorRange),
        Row("Ambient", kColor, "0", kColorRange),
        Row("Specular", kColor, "0", kColorRange),
    });
    const std::string instance = Rows({
        Row("Parameters", kGroup, "<N/A>", "<N/A>"),
        Row("Name", kString, "", "<N/A>"),
        Row("Do not render", kBool, "false", "true,false"),
        Row("Transform", kGroup, "<N/A>", "<N/A>"),
        Row("X-Pos", kFloat, "0.", kFloatRange),
        Row("Y-Pos", kFloat, "0.", kFloatRange),
        Row("Z-Pos", kFloat, "0.", kFloatRange),
        Row("X-Scale", kFloat, "1.", "[0.0,10.0]"),
        Row("Y-Scale", kFloat, "1.", "[0.0,10.0]"),
        Row("Z-Scale", kFloat, "1.", "[0.0,10.0]"),
        Row("X-Rotation-Axis", kFloat, "0.", "[0.0,1.0]"),
        Row("Y-Rotation-Axis", kFloat, "0.", "[0.0,1.0]"),
        Row("Z-Rotation-Axis", kFloat, "0.", "[0.0,1.0]"),
        Row("Rotation angle", kFloat, "0.", "[-20.0,20.0]"),
        Row("Effects", kGroup, "<N/A>", "<N/A>"),
        Row("Cast shadows", kBool, "false", "true,false"),
        Row("Alpha ID", kInt, "0", kIntRange),
    });
    CSceneModifier sceneModifier(nullptr);
    CCameraModifier cameraModifier(nullptr);
    CLightModifier lightModifier(nullptr);
    CMeshInstanceModifier instanceModifier(nullptr);
    const struct {
        IModifier* modifier;
        const char* type;
        // A reference to one of the strings built above, which live until the end of the test.
        const std::string& rows;
        const char* input; // the input slot's type, or null for none
        unsigned outputs;
    } cases[] = {
        {&sceneModifier, "Scene", scene, nullptr, 1},
        {&cameraModifier, "Scene Part\\Camera", camera, "class quarn::Camera", 0},
        {&lightModifier, "Scene Part\\Light", light, "class quarn::Light", 0},
        {&instanceModifier, "Scene Part\\Mesh Instance", instance, "class quarn::MeshInstance", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Listing(*c.modifier), c.rows);
        EXPECT_EQ(c.modifier->GetTypeName().Str(), c.type);
        // Asserted rather than expected, because the next check asks for the type of slot 0, which
        // must exist by then.
        ASSERT_EQ(c.modifier->GetInputCount(), c.input ? 1u : 0u);
        if (c.input) {
            EXPECT_EQ(c.modifier->GetInputType(0)->GetName().Str(), c.input);
        }
        EXPECT_EQ(c.modifier->GetOutputCount(), c.outputs);
    }
}

// Loads a file with two cameras and then one with a single camera, and checks that the outputs
// describe the current scene and that nothing of the first list is left over.
TEST(SceneModifier, PublishesTheScenePartsInOrderAndReplacesThemOnTheNextLoad)
{
    TempDir dir;
    const std::string first = WriteScene(dir, "first.qrn", 2, "tri");
    const std::string second = WriteScene(dir, "second.qrn", 1, "other");
    CSceneModifier modifier(nullptr);
    // Both settings are made before there is a scene, so the load itself has to hand them to the
    // new one.
    SetParam(modifier, "Alpha Sorting Strategy", "Assigned id");
    SetParam(modifier, "Culling", "false");
    SetParam(modifier, "FileName", first.c_str());
    quarn::Scene* scene = modifier.GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetAlphaSorting(), 4);
    EXPECT_FALSE(scene->GetCulling());

    // The expected order of the outputs. Both cameras are listed, which moves the light to index
    // 4; with one camera it is at index 3, where the tests further down look for it.
    const std::vector<std::string> types = {"class quarn::IAbstractRenderableModifier",
                                            "class quarn::MeshInstance",
                                            "class quarn::Camera",
                                            "class quarn::Camera",
                                            "class quarn::Light",
                                            "class CResourceManagerModifierData",
                                            "class quarn::Scene"};
    ASSERT_EQ(modifier.GetOutputCount(), types.size());
    for (unsigned i = 0; i < types.size(); ++i) {
        EXPECT_EQ(modifier.GetOutput(i)->GetType()->GetName().Str(), types[i]) << i;
        // The owner is compared as an IModifier pointer, so the cast converts to that base first;
        // with several bases the address can differ from that of the object itself.
        EXPECT_EQ(modifier.GetOutput(i)->m_pCOwner, static_cast<IModifier*>(&modifier)) << i;
    }
    // The outputs are the scene's own objects and not copies, which is why a part connected to one
    // of them changes what the scene draws.
    EXPECT_EQ(modifier.GetOutput(1), scene->Instances()[0].get());
    EXPECT_EQ(modifier.GetOutput(2), scene->Cameras()[0].get());
    // The resource output hands out the scene's own material collection, found by its type.
    EXPECT_EQ(static_cast<CResourceManagerModifierData*>(modifier.GetOutput(5))->Get<quarn::Material>(),
              &scene->Materials());
    EXPECT_EQ(modifier.GetOutput(6), scene);
    EXPECT_EQ(modifier.GetSceneData(), scene);

    SetParam(modifier, "FileName", second.c_str());
    ASSERT_NE(modifier.GetScene(), nullptr);
    // One camera fewer than before gives six outputs instead of seven. A load that appended to the
    // old list would end up with thirteen.
    EXPECT_EQ(modifier.GetOutputCount(), 6u);
    // The mesh name tells the scenes apart. Comparing addresses would prove little, since a new
    // scene may be placed where the old one was.
    EXPECT_EQ(static_cast<quarn::MeshInstance*>(modifier.GetOutput(1))->GetMesh().GetName(), "other");
    // The settings reach the new scene as well.
    EXPECT_EQ(modifier.GetScene()->GetAlphaSorting(), 4);
}

// A load either replaces everything or changes nothing. Three kinds of bad file are tried on a
// modifier that already holds a good scene: one with foreign content, one cut in half and one that
// does not exist.
TEST(SceneModifier, AFailedLoadKeepsTheSceneAndItsOutputs)
{
    TempDir dir;
    const std::string good = WriteScene(dir, "good.qrn");
    const std::string notScene = (dir.path() / "not.qrn").string();
    WriteFile(notScene, "plainly not a scene file");
    QrnFixture damagedFixture;
    std::vector<std::uint8_t> damagedBytes = damagedFixture.Bytes();
    // The first half is kept, so this file still begins like a real scene and then ends too early,
    // unlike the plain text file.
    damagedBytes.resize(damagedBytes.size() / 2);
    const std::string damaged = (dir.path() / "damaged.qrn").string();
    WriteFile(damaged, std::string(damagedBytes.begin(), damagedBytes.end()));
    const std::string missing = (dir.path() / "missing.qrn").string();

    // Collects the message boxes, so the test can count them and read their text.
    RecordingPresenter boxes;
    CSceneModifier modifier(nullptr);
    SetParam(modifier, "FileName", good.c_str());
    quarn::Scene* scene = modifier.GetScene();
    ASSERT_NE(scene, nullptr);
    const unsigned outputs = modifier.GetOutputCount();
    const struct {
        const std::string& file;
        std::string box; // empty: any text
    } cases[] = {
        {notScene, "[ScenePlugin]: Loading scene '" + notScene + "' failed."}, {damaged, ""}, {missing, ""}};
    // A cleared name loads nothing and says nothing.
    SetParam(modifier, "FileName", "");
    // An empty name is not a failed load: it shows no box and leaves the scene in place.
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(modifier.GetScene(), scene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Emptied before each file, so the count below belongs to this load alone.
        boxes.boxes.clear();
        SetParam(modifier, "FileName", c.file.c_str());
        // Exactly one box per failed load. The assertion also guards the access to boxes[0] that
        // follows.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes.boxes[0].body, c.box);
        } else {
            EXPECT_FALSE(boxes.boxes[0].body.empty());
        }
        EXPECT_EQ(modifier.GetScene(), scene);
        EXPECT_EQ(modifier.GetOutputCount(), outputs);
        // The scene is the last output, so this index shows that the list still ends with the same
        // object.
        EXPECT_EQ(modifier.GetOutput(outputs - 1), scene);
    }
}

TEST(SceneModifier, RenderingWithoutASceneDrawsNothingAndSaysSoOnce)
{
    CSceneModifier modifier(nullptr);
    // Rendering without a scene counts as success. Two calls are made because the message must be
    // logged at the first one and not repeated at the second.
    EXPECT_TRUE(modifier.Render(0, nullptr));
    EXPECT_TRUE(modifier.Render(16, nullptr));
    EXPECT_EQ(modifier.GetSceneData(), nullptr);
    // The log is closed before it is read, so that what has been written is in the file.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    const std::string errors = ReadFile("Error.log");
    const std::size_t first = errors.find("Please load a scene!\r\n");
    ASSERT_NE(first, std::string::npos) << errors;
    // The search starts one character past the first match, so a second message anywhere after it
    // would be found.
    EXPECT_EQ(errors.find("Please load a scene!", first + 1), std::string::npos) << errors;
}

TEST(SceneModifier, SelectsTheActiveCameraByIndexAndIgnoresIndicesBeyond)
{
    TempDir dir;
    CSceneModifier modifier(nullptr);
    SetParam(modifier, "FileName", WriteScene(dir, "two.qrn", 2).c_str());
    quarn::Scene& scene = *modifier.GetScene();
    // The cases run in order on one modifier and build on each other. With two cameras the valid
    // indices are 0 and 1; index 2, just past the end, and 1000, the top of the parameter's range,
    // leave the camera that "0" selected.
    const struct {
        const char* index;
        const char* active;
    } cases[] = {{"1", "cam1"}, {"0", "cam"}, {"2", "cam"}, {"1000", "cam"}};
    for (const auto& c : cases) {
        SetParam(modifier, "Camera", c.index);
        EXPECT_EQ(scene.GetActiveCamera()->GetName().Str(), c.active) << c.index;
    }
}

// The scene of the fixture lasts 4 s.
TEST(SceneModifier, TheSceneClockFollowsSpeedAndLoopAndStopsOnTheLastMillisecond)
{
    TempDir dir;
    const std::string file = WriteScene(dir, "clock.qrn");
    // Scene time is demo time × speed / 100. Without looping it is held between 0 and 3999: 2500
    // ms at 200 % would be 5000 and stops at 3999. With looping it wraps at 4000: the same 5000
    // becomes 1000, and 500 ms at -100 % gives -500, which becomes 3500. A full length in either
    // direction lands on 0. Fractions are dropped, so 1001 ms at 50 % gives 500.
    const struct {
        const char* speed;
        const char* loop;
        int demoMs;
        int sceneMs;
    } cases[] = {
        {"100", "false", 1500, 1500}, {"200", "false", 1500, 3000}, {"200", "false", 2500, 3999},
        {"100", "false", 9000, 3999}, {"100", "true", 9000, 1000},  {"200", "true", 2500, 1000},
        {"-100", "true", 500, 3500},  {"-100", "true", 4000, 0},    {"-100", "false", 500, 0},
        {"0", "true", 7000, 0},       {"100", "true", 4000, 0},     {"50", "false", 1001, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " " + c.loop + " " + std::to_string(c.demoMs));
        // A new modifier for each case, so no clock state carries over from the one before.
        CSceneModifier modifier(nullptr);
        SetParam(modifier, "FileName", file.c_str());
        // The limits and wraps in the table hold only for a scene of this length.
        ASSERT_FLOAT_EQ(modifier.GetScene()->GetAnimationLength(), 4.0f);
        SetParam(modifier, "Playback Speed", c.speed);
        SetParam(modifier, "Loop Playback", c.loop);
        EXPECT_EQ(modifier.SceneTimeAt(c.demoMs), c.sceneMs);
    }
}

TEST(SceneModifier, CurrentTimeJumpsOnceAndTheDemoClockTakesOverAgain)
{
    TempDir dir;
    CSceneModifier modifier(nullptr);
    SetParam(modifier, "FileName", WriteScene(dir, "jump.qrn").c_str());
    // Lengthened to 10 s, because the fixture's 4 s would hold the jump to 5000 at 3999.
    modifier.GetScene()->SetAnimationLength(10.0f);
    EXPECT_EQ(modifier.SceneTimeAt(100), 100);
    SetParam(modifier, "Current Time", "5000");
    // The jump replaces the demo clock for one query. It is no lasting offset: the next query, at
    // 300 ms, gives 300 and not 5100.
    EXPECT_EQ(modifier.SceneTimeAt(200), 5000);
    EXPECT_EQ(modifier.SceneTimeAt(300), 300);
}

// While a controller drives the speed, scene time cannot be worked out from the demo time alone;
// it is summed up from the last query onwards and depends on the path taken. Going back from 1000
// to 0 evaluates the speed at 990, 980 and so on down to 0 and takes away 990, not the 1010 gained
// on the way up, which leaves 20.
TEST(SceneModifier, ASpeedControllerIsIntegratedInStepsForwardsAndBackwards)
{
    TempDir dir;
    CSceneModifier modifier(nullptr);
    SetParam(modifier, "FileName", WriteScene(dir, "ramp.qrn").c_str());
    // Long enough that none of the sums below reaches the end of the scene.
    modifier.GetScene()->SetAnimationLength(100.0f);
    // Declared after the modifier, so the controller is destroyed while the parameter it is
    // attached to still exists.
    RampController ramp;
    ramp.Attach(modifier.GetParamByName("Playback Speed"));
    EXPECT_EQ(modifier.SceneTimeAt(0), 0);
    // Steps of 10 ms each at the speed of its end: sum of 10 × (2k / 100) for k = 1..100.
    EXPECT_EQ(modifier.SceneTimeAt(1000), 1010);
    // 1000 ms in steps of 10 ms makes one evaluation per step. The first query at 0 has no time to
    // cover and adds none.
    EXPECT_EQ(ramp.evaluations, 100);
    // 5 ms more is less than a step: added at the last speed (200 %).
    EXPECT_EQ(modifier.SceneTimeAt(1005), 1020);
    // Back to 1000 takes the 5 ms away again at the same speed.
    EXPECT_EQ(modifier.SceneTimeAt(1000), 1010);
    // Back to zero retraces the ramp: what remains is the difference of the two sums.
    EXPECT_EQ(modifier.SceneTimeAt(0), 20);
}

// Follows a camera part through its life: connecting fills the parameters from the camera, changes
// go back into the camera, and disconnecting takes back the static flag and the custom matrix.
TEST(SceneModifier, TheCameraPartWritesItsParametersIntoTheCamera)
{
    TempDir dir;
    CSceneModifier scene(nullptr);
    SetParam(scene, "FileName", WriteScene(dir, "camera.qrn").c_str());
    quarn::Camera& camera = *static_cast<quarn::Camera*>(scene.GetOutput(2));
    // Evaluates the camera at time 0 before connecting, so that the part finds a position to read;
    // "Z-Pos" is then expected to be -5.
    camera.Animate(0);
    CCameraModifier modifier(nullptr);
    modifier.SetInput(0, &camera);
    EXPECT_EQ(modifier.GetCamera(), &camera);
    EXPECT_EQ(modifier.GetParamByName("Name")->GetObj()->ToString(), std::string("cam"));
    EXPECT_EQ(modifier.GetParamByName("Z-Pos")->GetObj()->ToString(), std::string("-5."));
    // The camera keeps its field of view in radians and the parameter shows degrees: 0.8 becomes
    // about 45.84. Writing converts back, so 45 arrives as a quarter of pi.
    EXPECT_NEAR(std::stof(modifier.GetParamByName("FOV")->GetObj()->ToString()),
                0.8f * 180 / std::numbers::pi, 1e-3);

    SetParam(modifier, "FOV", "45");
    EXPECT_FLOAT_EQ(camera.GetFov(), std::numbers::pi_v<float> / 4);
    SetParam(modifier, "Near Clip", "0.5");
    SetParam(modifier, "Far Clip", "250");
    SetParam(modifier, "Aspect Ratio", "2");
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 250.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    SetParam(modifier, "Orthographic", "true");
    EXPECT_TRUE(camera.IsOrthographic());

    SetParam(modifier, "Static", "true");
    EXPECT_TRUE(camera.IsStatic());
    SetParam(modifier, "X-Pos", "3");
    SetParam(modifier, "Target-YPos", "2");
    const int t = 0;
    // The eye and the target are read after an Update, which takes the demo time by pointer. The
    // lens settings above were checked without one.
    modifier.Update(&t);
    EXPECT_FLOAT_EQ(camera.GetEye().x, 3.0f);
    EXPECT_FLOAT_EQ(camera.GetLookAt().y, 2.0f);

    SetParam(modifier, "Y-Asis-Rotation", "90");
    // The camera holds a pointer to the matrix inside the modifier and not a copy. Disconnecting
    // therefore has to reset it, or the camera would keep an address that ends with the modifier.
    ASSERT_EQ(camera.GetCustomMatrix(), &modifier.GetCustomMatrix());
    modifier.ClearInput(0);
    EXPECT_FALSE(camera.IsStatic());
    EXPECT_EQ(camera.GetCustomMatrix(), nullptr);
}

TEST(SceneModifier, TheCustomRotationFollowsTheAngleTable)
{
    // The names and the axes of turning do not match for the first two angles: the x angle leaves
    // the y axis in place and the y angle leaves the x axis in place. The z angle turns about z.
    // 450 degrees is one full turn plus 90 and gives the same rows as 90.
    const struct {
        float x, y, z;
        float rows[3][3];
    } cases[] = {
        {0, 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    {0, 90, 0, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {90, 0, 0, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},  {0, 0, 90, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {0, 0, 450, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        const gfx::Matrix m = CCameraModifier::RotationFromAngles(c.x, c.y, c.z);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m.m[r][k], c.rows[r][k], 1e-5)
                    << c.x << " " << c.y << " " << c.z << " " << r << k;
        // The part outside the rotation is compared exactly, since no sine or cosine goes into it;
        // the entries above need a tolerance for their rounding.
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_EQ(m.m[0][3], 0.0f);
    }
}

TEST(SceneModifier, TheLightPartScalesColoursAndMovesOnUpdate)
{
    TempDir dir;
    CSceneModifier scene(nullptr);
    SetParam(scene, "FileName", WriteScene(dir, "light.qrn").c_str());
    quarn::Light& light = *static_cast<quarn::Light*>(scene.GetOutput(3));
    CLightModifier modifier(nullptr);
    modifier.SetInput(0, &light);
    EXPECT_EQ(modifier.GetParamByName("Name")->GetObj()->ToString(), std::string("lamp"));

    // Assign changes the stored colour without telling anyone. The Notify that follows makes the
    // modifier pass it on to the light.
    modifier.GetParamByName("Diffuse")->GetObj()->Assign(quarn::Color(1, 0.5f, 0, 1));
    modifier.GetParamByName("Diffuse")->Notify();
    SetParam(modifier, "Multiplier", "2");
    // The values are references into the light, so they show its state after both changes. The
    // multiplier scales alpha as well and nothing is cut off at 1: red and alpha become 2 and
    // green 0.5 × 2 = 1. The tolerance covers the rounding of 0.5 to an eight bit channel, which
    // doubling makes larger.
    const struct {
        const gfx::ColorValue& value;
        float r, g, b, a;
    } colours[] = {{light.diffuse, 2, 1, 0, 2}, {light.ambient, 0, 0, 0, 0}};
    for (const auto& c : colours) {
        EXPECT_NEAR(c.value.r, c.r, 0.01);
        EXPECT_NEAR(c.value.g, c.g, 0.01);
        EXPECT_NEAR(c.value.b, c.b, 0.01);
        EXPECT_NEAR(c.value.a, c.a, 0.01);
    }
    SetParam(modifier, "Enabled", "false");
    EXPECT_FALSE(light.enabled);

    // Copied and not referenced, so that it still holds the old position after the parameter
    // changes.
    const gfx::Vector3 before = light.position;
    SetParam(modifier, "X-Pos", "7");
    // A position parameter alone does not move the light; the new value is written by the next
    // Update. "Enabled" and the colours take effect at once.
    EXPECT_EQ(light.position.x, before.x);
    const int t = 0;
    modifier.Update(&t);
    EXPECT_EQ(light.position.x, 7.0f);
    modifier.ClearInput(0);
    SetParam(modifier, "Enabled", "true");
    // The light stays off, as it was left above, because a disconnected part no longer writes to
    // it.
    EXPECT_FALSE(light.enabled);
}

TEST(SceneModifier, TheMeshInstancePartPublishesItsPartsAndSetsTheCustomTransform)
{
    TempDir dir;
    CSceneModifier scene(nullptr);
    SetParam(scene, "FileName", WriteScene(dir, "mesh.qrn").c_str());
    quarn::MeshInstance& instance = *static_cast<quarn::MeshInstance*>(scene.GetOutput(1));
    CMeshInstanceModifier modifier(nullptr);
    // Set before connecting, to show that the two directions differ: the name is read from the
    // instance, while the alpha id is pushed into its parts.
    SetParam(modifier, "Alpha ID", "3");
    modifier.SetInput(0, &instance);
    EXPECT_EQ(modifier.GetParamByName("Name")->GetObj()->ToString(), std::string("tri"));
    EXPECT_EQ(instance.partModifier, &modifier);
    // The outputs are the sub-mesh instances followed by the mesh instance itself, hence one more
    // than there are parts.
    ASSERT_EQ(modifier.GetOutputCount(), instance.Parts().size() + 1);
    EXPECT_EQ(modifier.GetOutput(0)->GetType()->GetName().Str(), "class quarn::SubMeshInstance");
    EXPECT_EQ(modifier.GetOutput(modifier.GetOutputCount() - 1), &instance);
    EXPECT_EQ(instance.Parts()[0]->alphaId, 3);
    // Connecting must not create a custom transform by itself. The first change of a position
    // parameter below does.
    EXPECT_FALSE(instance.HasCustomTransform());

    SetParam(modifier, "Do not render", "true");
    EXPECT_FALSE(instance.IsVisible());
    // Hiding the instance hides its parts too.
    EXPECT_FALSE(instance.Parts()[0]->IsVisible());
    SetParam(modifier, "X-Pos", "2");
    EXPECT_TRUE(instance.HasCustomTransform());
    EXPECT_EQ(instance.GetCustomTranslation().x, 2.0f);
    SetParam(modifier, "Z-Rotation-Axis", "1");
    SetParam(modifier, "Rotation angle", "1.5");
    gfx::Vector3 axis;
    float angle = 0;
    instance.GetCustomRotation(axis, angle);
    EXPECT_NEAR(axis.z, 1.0f, 1e-5);
    // The angle reaches the instance unconverted, 1.5 in and 1.5 out, unlike the camera's field of
    // view, which is given in degrees.
    EXPECT_NEAR(angle, 1.5f, 1e-5);

    // A second modifier connected to the instance reads the transform back.
    CMeshInstanceModifier reader(nullptr);
    reader.SetInput(0, &instance);
    EXPECT_EQ(reader.GetParamByName("X-Pos")->GetObj()->ToString(), std::string("2."));
    EXPECT_EQ(reader.GetParamByName("Rotation angle")->GetObj()->ToString(), std::string("1.5"));
    reader.ClearInput(0);
    modifier.ClearInput(0);
    EXPECT_EQ(modifier.GetOutputCount(), 0u);
    // The instance's pointer back to its part is cleared on disconnecting, so it cannot outlive
    // the modifier.
    EXPECT_EQ(instance.partModifier, nullptr);
}

// The parts hold plain pointers into a scene they do not own. Both ways of losing it are tried,
// and each must empty the typed pointer as well as the input slot.
TEST(SceneModifier, PartsLetGoOfAReloadedOrDestroyedScene)
{
    TempDir dir;
    const std::string file = WriteScene(dir, "parts.qrn");
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "reloaded");
        // Held by pointer, so it can be destroyed early while the three parts are still alive.
        auto scene = std::make_unique<CSceneModifier>(nullptr);
        SetParam(*scene, "FileName", file.c_str());
        CCameraModifier camera(nullptr);
        CLightModifier light(nullptr);
        CMeshInstanceModifier instance(nullptr);
        camera.SetInput(0, scene->GetOutput(2));
        light.SetInput(0, scene->GetOutput(3));
        instance.SetInput(0, scene->GetOutput(1));
        // Gives the camera a custom matrix, so that the connection is lost while the camera points
        // into the part.
        SetParam(camera, "Y-Asis-Rotation", "10");
        if (destroy)
            scene.reset();
        else
            SetParam(*scene, "FileName", file.c_str());
        EXPECT_EQ(camera.GetCamera(), nullptr);
        EXPECT_EQ(camera.GetInput(0), nullptr);
        EXPECT_EQ(light.GetLight(), nullptr);
        EXPECT_EQ(instance.GetInstance(), nullptr);
        // The outputs of the mesh instance part were objects of the lost scene, so they have to go
        // along with it.
        EXPECT_EQ(instance.GetOutputCount(), 0u);
        // Changes after the loss touch nothing.
        SetParam(camera, "FOV", "30");
        SetParam(light, "Multiplier", "3");
        SetParam(instance, "X-Pos", "1");
    }
}

TEST(MotionBlur, ListsItsParametersAndJoinsTheSceneItIsConnectedTo)
{
    MotionBlur blur(nullptr);
    EXPECT_EQ(Listing(blur), Rows({
                                 Row("Parameters", kGroup, "<N/A>", "<N/A>"),
                                 Row("Spacing", kFloat, "1.", "[0.0,10.0]"),
                                 Row("# Frames", kInt, "4", kIntRange),
                                 Row("Trail-Alpha", kFloat, "0.5", kFloatRange),
                             }));
    EXPECT_EQ(blur.GetTypeName().Str(), "Effects\\Per-Mesh-Motionblur");
    ASSERT_EQ(blur.GetInputCount(), 1u);
    EXPECT_EQ(blur.GetInputType(0)->GetName().Str(), "class quarn::Scene");

    TempDir dir;
    CSceneModifier scene(nullptr);
    SetParam(scene, "FileName", WriteScene(dir, "blur.qrn").c_str());
    quarn::Scene* first = scene.GetScene();
    blur.SetInput(0, first);
    // Connecting the same scene twice must not register the effect twice, or its ghosts would be
    // drawn two times over.
    blur.SetInput(0, first);
    EXPECT_EQ(first->PostEffects(), std::vector<quarn::IScenePostEffect*>{&blur});
    blur.ClearInput(0);
    EXPECT_TRUE(first->PostEffects().empty());

    // A scene that goes away while connected leaves the effect unconnected, not dangling.
    blur.SetInput(0, first);
    SetParam(scene, "FileName", WriteScene(dir, "again.qrn").c_str());
    // The load has replaced the scene that first points to, so only the blur's own state is
    // examined from here on.
    EXPECT_EQ(blur.GetScene(), nullptr);
    EXPECT_EQ(blur.GetInput(0), nullptr);
}

TEST(MotionBlur, GhostsFadeStepByStepAndStopAtTheirLimits)
{
    // The opacity of ghost k is alpha to the power k, with alpha held to at most 1: 0.8 gives 0.64
    // for the second, and 2 counts as 1. Its time is k × spacing / 60 s earlier: at spacing 6 the
    // second ghost shows 1 - 12/60 = 0.8 s. No ghosts are drawn for a spacing of 0, an alpha of 0
    // or a negative frame count, and a very large count is cut to kMaxFrames.
    const struct {
        const char* spacing;
        const char* frames;
        const char* alpha;
        int ghosts;
        float firstOpacity, secondOpacity;
        float secondSeconds; // of the ghost k = 2 at 1 s
    } cases[] = {
        {"1", "4", "0.5", 4, 0.5f, 0.25f, 1.0f - 2.0f / 60},
        {"6", "2", "0.8", 2, 0.8f, 0.64f, 0.8f},
        {"0", "4", "0.5", 0, 0.5f, 0.25f, 1.0f},
        {"1", "4", "0", 0, 0.0f, 0.0f, 1.0f - 2.0f / 60},
        {"1", "-3", "0.5", 0, 0.5f, 0.25f, 1.0f - 2.0f / 60},
        {"1", "100000", "0.5", MotionBlur::kMaxFrames, 0.5f, 0.25f, 1.0f - 2.0f / 60},
        {"10", "4", "2", 4, 1.0f, 1.0f, 1.0f - 20.0f / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spacing) + " " + c.frames + " " + c.alpha);
        MotionBlur blur(nullptr);
        SetParam(blur, "Spacing", c.spacing);
        SetParam(blur, "# Frames", c.frames);
        SetParam(blur, "Trail-Alpha", c.alpha);
        EXPECT_EQ(blur.GhostCount(), c.ghosts);
        EXPECT_NEAR(blur.GhostOpacity(1), c.firstOpacity, 1e-6);
        EXPECT_NEAR(blur.GhostOpacity(2), c.secondOpacity, 1e-6);
        EXPECT_NEAR(blur.GhostSeconds(1.0f, 2), c.secondSeconds, 1e-6);
        // Never before the scene's start.
        EXPECT_EQ(blur.GhostSeconds(0.0f, 1), 0.0f);
    }
}

} // namespace

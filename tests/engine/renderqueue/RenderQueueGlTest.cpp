// The render queue's passes on the offscreen device: the registers it loads for the
// built-in programs, a lit and textured sphere under one to five lights, and transparent
// spheres drawn back to front; pictures against tests/golden/renderqueue_*.png.
#include "ShaderScene.h"

#include "GfxTestSupport.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderManager.h"
#include "engine/material/VertexDeclarationFactory.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/resources/TextureManager.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;

namespace {

constexpr std::uint32_t kSize = 64;

// A sphere drawn from all six attribute streams, placed by its world matrix.
class SphereItem : public quarn::RenderItem {
public:
    // Keeps the sphere by reference and the material as a bare pointer, so both must outlive the
    // item. It also creates a device object, so an item can only be built once SetUp has
    // initialised the core.
    SphereItem(const Sphere& sphere, quarn::Material* material, const gfx::Matrix& world)
        : m_sphere(sphere), m_pMaterial(material), m_world(world)
    {
        using namespace quarn;
        const VertexLayout layout = VertexDeclarationFactory::Create({{gfx::DECLUSAGE_POSITION, 0},
                                                                      {gfx::DECLUSAGE_NORMAL, 0},
                                                                      {gfx::DECLUSAGE_TEXCOORD, 0},
                                                                      {gfx::DECLUSAGE_COLOR, 0},
                                                                      {gfx::DECLUSAGE_TANGENT, 0},
                                                                      {gfx::DECLUSAGE_BINORMAL, 0}});
        // The element list is kept beside the declaration made from it, because Draw needs both:
        // the declaration for the core and the elements for binding the sphere's streams.
        m_elements = layout.elements;
        m_declaration = Core::Instance().GetDevice()->CreateVertexDeclaration(m_elements.data());
    }
    quarn::Material* GetRenderMaterial() const override { return m_pMaterial; }
    bool IsDrawable() const override { return true; }
    const gfx::Matrix& GetRenderWorld() const override { return m_world; }
    void Draw(float) override
    {
        quarn::Core::Instance().TQSetVertexDeclaration(m_declaration.get());
        m_sphere.Bind(m_elements);
        m_sphere.Draw();
        ++draws;
    }
    Tolvark::Data::CTQString GetRenderName() const override { return "sphere"; }
    // The depth is the view-space z of the object's own origin, found by sending the zero point
    // through world × view. The view is left-handed, so a larger z lies farther from the eye. The
    // sphere's radius plays no part.
    float SortDepth(int, const gfx::Matrix& worldView, float) const override
    {
        return quarn::math::TransformPoint({}, worldView).z;
    }

    // Raised once for each Draw call, which lets a test tell how many passes reached the item. It
    // is not reset between frames unless the test does so.
    int draws = 0;

private:
    const Sphere& m_sphere;
    quarn::Material* m_pMaterial;
    gfx::Matrix m_world;
    std::vector<gfx::VertexElement> m_elements;
    std::unique_ptr<gfx::VertexDeclaration> m_declaration;
};

// Copies the first `count` entries of kLights into engine lights. The index is not checked, so
// `count` must stay within that table; the tests here ask for five at most. Zero gives an empty
// list, which stands for an unlit scene.
std::vector<quarn::Light> Lights(int count)
{
    std::vector<quarn::Light> lights;
    for (int i = 0; i < count; ++i) {
        const PointLight& p = kLights[std::size_t(i)];
        quarn::Light light;
        light.position = {p.position[0], p.position[1], p.position[2]};
        light.diffuse = {p.color[0], p.color[1], p.color[2], p.color[3]};
        light.ambient = {p.ambient[0], p.ambient[1], p.ambient[2], p.ambient[3]};
        lights.push_back(light);
    }
    return lights;
}

// A null shader makes a stage that uses no shaders, and a null texture makes one with no layers.
// The names are set only when given, so a null pointer is not passed on to the setters.
std::unique_ptr<quarn::ShaderStage> Stage(const char* shader, const char* texture)
{
    auto stage = std::make_unique<quarn::ShaderStage>();
    stage->SetUsesShaders(shader != nullptr);
    if (shader) stage->SetShaderName(shader);
    stage->SetLayerCount(texture ? 1 : 0);
    if (texture) stage->SetTextureName(0, texture);
    return stage;
}

class RenderQueueGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mesa reads this variable when the GL context is created, so it has to be set before
        // TQInit. Software rendering keeps the pictures independent of the machine's graphics
        // card.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(core.TQInit(nullptr, OffscreenParameters(kSize, kSize, quarn::TQFMT_A8R8G8B8)),
                  quarn::S_OK);
        core.TQSetDefaultStates();
        quarn::TextureManager::Instance();
        quarn::ShaderManager::Instance().RegisterBuiltIns();
        RegisterTestTextures();
        core.SetClearColor(0xFF182028u);
        const float origin[3] = {0, 0, 0};
        core.TQSetView(LookAtLH(kEye, origin));
        core.TQSetProjection(PerspectiveFovLH(0.9f, 1.0f, 0.5f, 20.0f));
        // The eye is handed over separately from the view matrix. It must be the same kEye, since
        // the alpha pass loads it into c16, where the register test looks for it.
        core.SetCameraPosition({kEye[0], kEye[1], kEye[2]});
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the managers are released while the device still exists, and the
        // core is shut down last.
        quarn::ShaderManager::Release();
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    // Draws one complete frame and returns its pixels. The solid passes 0 to 5 come first, then
    // effects and particles, and pass 6 with the transparent items comes last, so that they blend
    // over what is already there. States and viewport are set anew each time, so successive frames
    // can be compared byte for byte.
    std::vector<std::uint8_t> Frame(quarn::RenderQueue& queue, const std::vector<quarn::Light>& lights)
    {
        core.TQSetDefaultStates();
        core.TQSetViewport(false, 0, 0, int(kSize), int(kSize));
        core.TQBeginRender(true);
        for (int pass = 0; pass <= 5; ++pass)
            queue.Render(pass, 0.0f, lights);
        queue.RenderFX(0.0f, lights);
        queue.RenderParticles(0.0f);
        queue.Render(6, 0.0f, lights);
        // The last declaration set belongs to an item that the test destroys, so it is not left as
        // the current one.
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
    // Reads one component of a vertex constant back from the device. Constants keep their values
    // after a pass, so this shows what the most recent load left there, even once TQEndRender has
    // run.
    float Vs(std::uint32_t reg, int component) const
    {
        float value[4] = {};
        core.GetDevice()->GetVertexShaderConstantF(reg, value, 1);
        return value[component];
    }

    quarn::Core& core = quarn::Core::Instance();
};

// Ambient and emissive are both non-zero in red, so each term of the c17 sum shows in the result.
// The emissive alpha is 0 and adds nothing to the alpha sum.
std::unique_ptr<quarn::Material> LitMaterial()
{
    auto material = std::make_unique<quarn::Material>("lit");
    material->SetDiffuse(quarn::Color(0.9f, 0.9f, 0.9f, 1.0f));
    material->SetAmbient(quarn::Color(0.35f, 0.35f, 0.4f, 1.0f));
    material->SetEmissive(quarn::Color(0.05f, 0.02f, 0.0f, 0.0f));
    return material;
}

TEST_F(RenderQueueGlTest, PerObjectAndPerLightRegistersAsTheProgramsReadThem)
{
    const Sphere sphere;
    const auto material = LitMaterial();
    material->SetShaderStage(0, Stage(nullptr, kChecker));
    gfx::Matrix world = RotationY(0.6f);
    // The offset is what tells c4 from c8. For a pure rotation the inverse equals the transpose,
    // so the columns of W and the rows of its inverse would be the same numbers. With the offset,
    // the w component of c4 is 0.25 while that of c8 is 0.
    world.m[3][0] = 0.25f;
    SphereItem item(sphere, material.get(), world);
    quarn::RenderQueue queue(core);
    queue.Add(quarn::RenderQueue::SOLID, &item);
    const std::vector<quarn::Light> lights = Lights(2);
    // Only pass 0 is run, not a whole Frame, so that no later pass can overwrite the registers
    // read below.
    core.TQBeginRender(true);
    queue.Render(0, 0.0f, lights);
    core.TQEndRender(false, nullptr);
    EXPECT_EQ(item.draws, 1);

    // Vectors are rows here, so the product is written world, view, projection from left to right,
    // and the translation sits in row 3.
    const gfx::Matrix vp = core.GetView() * core.GetProjection();
    const gfx::Matrix wvp = world * vp;
    gfx::Matrix inverse;
    ASSERT_TRUE(quarn::math::Inverse(world, inverse));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Columns of W·V·P, V·P and W in c0, c56 and c4; rows of W's inverse in c8.
            EXPECT_NEAR(Vs(0 + std::uint32_t(r), c), wvp.m[c][r], 1e-5f) << r << c;
            EXPECT_NEAR(Vs(56 + std::uint32_t(r), c), vp.m[c][r], 1e-5f) << r << c;
            EXPECT_NEAR(Vs(4 + std::uint32_t(r), c), world.m[c][r], 1e-5f) << r << c;
            EXPECT_NEAR(Vs(8 + std::uint32_t(r), c), inverse.m[r][c], 1e-5f) << r << c;
        }
    // c17: material ambient × (0, 0, 0, 1 + the lights' ambient) + emissive.
    const float red = 0.35f * (kLights[0].ambient[0] + kLights[1].ambient[0]) + 0.05f;
    EXPECT_NEAR(Vs(17, 0), red, 1e-5f);
    // Alpha starts from 1 before the lights are added, unlike the colours, which start from 0. The
    // material's ambient alpha of 1 leaves the sum unscaled.
    EXPECT_NEAR(Vs(17, 3), 1.0f * (1.0f + kLights[0].ambient[3] + kLights[1].ambient[3]), 1e-5f);

    // The alpha pass: light positions from c21, colours from c36, running ambient sums
    // from c26, for the first five enabled lights only (a sixth would overwrite c26).
    const auto glass = LitMaterial();
    glass->SetAlphaBlending(true);
    SphereItem clear(sphere, glass.get(), world);
    queue.Add(quarn::RenderQueue::ALPHA, &clear);
    // The list ends up with eight entries, seven of them enabled: light 0, a disabled copy of
    // light 0, lights 1 to 4, then lights 1 and 2 again. The disabled entry tests skipping and the
    // two at the end test the limit of five.
    std::vector<quarn::Light> seven = Lights(5);
    seven.insert(seven.begin() + 1, Lights(1)[0]);
    seven[1].enabled = false;
    seven.push_back(Lights(2)[1]);
    seven.push_back(Lights(3)[2]);
    core.TQBeginRender(true);
    queue.Render(6, 0.0f, seven);
    core.TQEndRender(false, nullptr);
    // c22 is the second position register. It must hold light 1, which stands third in the list;
    // if the disabled entry took up a register, light 0's position would be here instead.
    EXPECT_FLOAT_EQ(Vs(22, 0), kLights[1].position[0]);
    EXPECT_FLOAT_EQ(Vs(37, 2), kLights[1].color[2]);
    // c30 is the fifth running sum, 26 + 4, and so covers lights 0 to 4. The repeated lights 1 and
    // 2 must not be counted in it.
    EXPECT_NEAR(Vs(30, 0),
                kLights[0].ambient[0] + kLights[1].ambient[0] + kLights[2].ambient[0] +
                    kLights[3].ambient[0] + kLights[4].ambient[0],
                1e-6f);
    EXPECT_FLOAT_EQ(Vs(16, 2), kEye[2]);
    EXPECT_FLOAT_EQ(Vs(16, 3), 1.0f);
}

TEST_F(RenderQueueGlTest, LitTexturedSphereUnderOneToFiveLights)
{
    const Sphere sphere;
    const auto material = LitMaterial();
    material->SetShaderStage(0, Stage(nullptr, kChecker));
    // Stage 0 serves the ambient pass, and stage 1 supplies the program that is drawn again for
    // each light.
    material->SetShaderStage(1, Stage("amb_diffuse_perpixel_tex.vsh", kChecker));
    SphereItem item(sphere, material.get(), RotationY(0.6f) * RotationX(0.35f));
    quarn::RenderQueue queue(core);
    // Added once only: solid items stay filed after a frame, so all the frames below draw this
    // same entry.
    queue.Add(quarn::RenderQueue::SOLID, &item);

    const std::vector<std::uint8_t> unlit = Frame(queue, {});
    ExpectGolden("renderqueue_lights_0", unlit);
    EXPECT_EQ(item.draws, 1) << "without lights only the ambient pass draws";
    std::vector<std::uint8_t> previous = unlit;
    for (int count = 1; count <= 5; ++count) {
        SCOPED_TRACE(count);
        item.draws = 0;
        const std::vector<std::uint8_t> lit = Frame(queue, Lights(count));
        // One ambient draw and one for each light, so five lights give six draws.
        EXPECT_EQ(item.draws, 1 + count);
        EXPECT_NE(lit, previous) << "each light adds to the picture";
        ExpectGolden("renderqueue_lights_" + std::to_string(count), lit);
        previous = lit;
    }
}

TEST_F(RenderQueueGlTest, TransparentSpheresBackToFront)
{
    const Sphere sphere;
    // The ambient colour takes the same alpha as the diffuse one. The program goes into stage 6
    // because the transparent group is drawn by pass 6.
    auto glass = [](const quarn::Color& colour) {
        auto material = std::make_unique<quarn::Material>("glass");
        material->SetDiffuse(colour);
        material->SetAmbient(quarn::Color(0.2f, 0.2f, 0.2f, colour.a));
        material->SetAlphaBlending(true);
        material->SetShaderStage(6, Stage("amb_diffuse_1_light_no_tex.vsh", nullptr));
        return material;
    };
    const auto red = glass(quarn::Color(1.0f, 0.2f, 0.1f, 0.5f));
    const auto blue = glass(quarn::Color(0.1f, 0.3f, 1.0f, 0.5f));
    gfx::Matrix nearWorld, farWorld;
    nearWorld.m[3][0] = -0.35f, nearWorld.m[3][2] = -0.8f;
    farWorld.m[3][0] = 0.35f, farWorld.m[3][2] = 0.8f;
    SphereItem nearItem(sphere, blue.get(), nearWorld), farItem(sphere, red.get(), farWorld);
    quarn::RenderQueue queue(core);
    // The near sphere is filed first, so the far-first order expected below does not simply repeat
    // the order of the Add calls.
    queue.Add(quarn::RenderQueue::ALPHA, &nearItem);
    queue.Add(quarn::RenderQueue::ALPHA, &farItem);

    const std::vector<std::uint8_t> sorted = Frame(queue, Lights(1));
    // The order is read after the frame because it reflects the sorting done for that frame's
    // alpha pass.
    EXPECT_EQ(queue.AlphaOrder(), (std::vector<quarn::RenderItem*>{&farItem, &nearItem}));
    ExpectGolden("renderqueue_alpha_back_to_front", sorted);

    // "Assigned id" keeps the collected order (group order: by material), frame after frame.
    queue.SetSortStrategy(quarn::RenderQueue::ASSIGNED_ID);
    // The near item is already filed, and adding it again must not make a second entry: the size
    // is still 2 at the end.
    queue.Add(quarn::RenderQueue::ALPHA, &nearItem);
    std::vector<quarn::RenderItem*> collected;
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<std::uint8_t> unsorted = Frame(queue, Lights(1));
        if (frame == 0) collected = queue.AlphaOrder();
        EXPECT_EQ(queue.AlphaOrder(), collected);
        // Which sphere is collected first is not fixed by this test, so the check works both ways.
        // If the far one leads, the picture must equal the sorted one; if the near one leads, the
        // blending order differs and so must the picture.
        EXPECT_EQ(unsorted == sorted, collected == queue.AlphaOrder() && collected.front() == &farItem);
    }
    EXPECT_EQ(collected.size(), 2u);
}

} // namespace

// An FX material drawn by the render queue's effect group: the queue's lights, camera and
// per-item matrices must give the picture the material gives when drawn directly.
#include "FXMaterialScene.h"

#include "engine/renderqueue/RenderQueue.h"

#include <gtest/gtest.h>

namespace {

using pallomir::test::FXMaterialFixture;
using quarn::fx::FXMaterial;
namespace gfx = pallomir::gfx;

// Adapter that hands the fixture's sphere to the queue. It keeps a reference to the material, so
// the material must outlive the item, but copies the world matrix.
class SphereItem : public quarn::RenderItem {
public:
    SphereItem(FXMaterial& material, const gfx::Matrix& world) : m_material(material), m_world(world) {}
    quarn::Material* GetRenderMaterial() const override { return &m_material; }
    bool IsDrawable() const override { return true; }
    const gfx::Matrix& GetRenderWorld() const override { return m_world; }
    // Builds the declaration on the first call, then binds declaration, streams and geometry in
    // that order. Setting up and ending the effect passes is left to the caller.
    void Draw(float) override
    {
        // Items bring the declaration of the streams they hold.
        if (!m_declaration && !m_material.GetVertexElements().empty())
            m_declaration = quarn::Core::Instance().GetDevice()->CreateVertexDeclaration(
                m_material.GetVertexElements().data());
        // Stays null when the material reports no vertex elements, and that null is what gets set.
        quarn::Core::Instance().TQSetVertexDeclaration(m_declaration.get());
        m_sphere.Bind(m_material.GetVertexElements());
        m_sphere.Draw();
    }
    Tolvark::Data::CTQString GetRenderName() const override { return "sphere"; }
    // One item is queued, so a constant depth is enough.
    float SortDepth(int, const gfx::Matrix&, float) const override { return 0; }

private:
    FXMaterial& m_material;
    gfx::Matrix m_world;
    pallomir::test::Sphere m_sphere;
    // Kept between draws. The item is a local of the test body, so this is freed before TearDown
    // shuts the device down.
    std::unique_ptr<gfx::VertexDeclaration> m_declaration;
};

class FXMaterialQueueTest : public FXMaterialFixture {};

TEST_F(FXMaterialQueueTest, TheEffectGroupDrawsTheStandardMaterialAsItDrawsDirectly)
{
    FXMaterial material("standard");
    material.Load("StdMatFX.fx");
    ASSERT_TRUE(material.IsEffectLoaded());
    using namespace quarn::fx;
    for (const char* texture : {"colorTexture", "specTexture", "alphaTexture"})
        dynamic_cast<TextureFXParameter&>(*material.FindParameter(texture)).GetObject() =
            pallomir::test::kChecker;
    // Must agree with the three lights taken from SphereContext below. The reference casts throw
    // if a parameter has another type.
    dynamic_cast<IntFXParameter&>(*material.FindParameter("numLights")).GetObject() = 3;
    dynamic_cast<FloatFXParameter&>(*material.FindParameter("alpha")).GetObject() = 0.8f;
    ASSERT_TRUE(material.SelectTechnique(0)); // Diffuse

    const FXDrawContext context = SphereContext(3);
    std::vector<quarn::Light> lights;
    for (const FXLight& light : context.lights) {
        quarn::Light queued;
        queued.position = {light.position[0], light.position[1], light.position[2]};
        queued.diffuse = light.color;
        lights.push_back(queued);
    }
    // A disabled light takes no slot.
    quarn::Light off;
    off.enabled = false;
    off.diffuse = gfx::ColorValue{1, 0, 0, 1};
    // At the front, the disabled red light makes four entries with three enabled. If it took a
    // slot, it would push the real lights along and the picture would change.
    lights.insert(lights.begin(), off);

    SphereItem item(material, context.world);
    quarn::RenderQueue queue(core);
    queue.Add(quarn::RenderQueue::FX, &item);
    core.TQSetDefaultStates();
    core.TQSetViewport(false, 0, 0, int(pallomir::test::kFxSize), int(pallomir::test::kFxSize));
    core.TQBeginRender(true);
    // RenderFX receives only time and lights, so view, projection and camera position have to be
    // on the core before it runs.
    core.TQSetView(context.view);
    core.TQSetProjection(context.projection);
    core.SetCameraPosition({context.camera[0], context.camera[1], context.camera[2]});
    queue.RenderFX(context.time, lights);
    core.TQEndRender(false, nullptr);
    std::vector<std::uint8_t> picture;
    ASSERT_GE(core.TQReadBackBuffer(gfx::ReadbackFormat::Rgba, picture), 0);

    std::string message;
    // Compared through the fixture's own Golden, so the size and comparison settings are those
    // used for directly drawn materials.
    EXPECT_TRUE(Golden("stdmat_diffuse", picture, message)) << message;
}

} // namespace

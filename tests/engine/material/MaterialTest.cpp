// Materials and shader stages applied to the offscreen device.
#include "engine/material/Material.h"
#include "engine/core/Core.h"
#include "engine/material/MaterialManager.h"
#include "engine/material/ShaderStage.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace gfx = pallomir::gfx;

namespace {

class MaterialTest : public ::testing::Test {
protected:
    // Order matters here: the environment variable is set before TQInit so it is in place when the
    // GL driver starts, and the texture manager is asked for only once the device is up.
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const quarn::D3DPresentParameters parameters =
            pallomir::test::OffscreenParameters(32, 20, quarn::TQFMT_X8R8G8B8);
        // A fatal failure here makes gtest skip the test body, so no test runs against a device
        // that failed to initialise. TearDown still runs in that case.
        ASSERT_EQ(core.TQInit(nullptr, parameters), quarn::S_OK);
        quarn::TextureManager::Instance();
    }
    // Reverses SetUp: the texture manager is released while the device still exists, and only then
    // does the core shut down.
    void TearDown() override
    {
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    // Reads one register of four floats back from the device itself, not from Core, so Apply and
    // TQFlushStates have to come first. The component must be 0 to 3, as it indexes the local
    // array unchecked.
    float PixelConstant(std::uint32_t reg, int component)
    {
        float value[4] = {};
        core.GetDevice()->GetPixelShaderConstantF(reg, value, 1);
        return value[component];
    }

    quarn::Core& core = quarn::Core::Instance();
};

// Applies one material per row and reads the result back from the device. The three rows switch
// each flag both on and off, so a flag that is ignored or stuck fails in at least one of them.
TEST_F(MaterialTest, ApplySendsColourSourcesBlendingAndConstants)
{
    const struct {
        bool specular, vertexColor, blending;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        // Known states first, so that whatever the material leaves alone is visible.
        core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_ONE);
        core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ZERO);
        core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
        // Pushes the known blend states to the device before the material exists. The later checks
        // can then tell a state the material left alone from one it sent.
        core.TQFlushStates();
        quarn::Material material("m");
        material.SetSpecular(quarn::Color(0.25f, 0.5f, 0.75f, 1.0f));
        material.SetDiffuse(quarn::Color(1.0f, 0.0f, 0.0f, 1.0f));
        material.SetPower(8.0f);
        material.opacity = 0.5f;
        material.SetSpecularEnable(c.specular);
        material.SetVertexColor(c.vertexColor);
        material.SetAlphaBlending(c.blending);
        // The blend factors and operation are set even where blending is off. In the first row the
        // device must still report ONE, ZERO and ADD, which shows that Apply holds them back.
        material.SetSrcBlend(gfx::BLEND_DESTALPHA);
        material.SetDestBlend(gfx::BLEND_INVSRCCOLOR);
        material.SetBlendOp(gfx::BLENDOP_MAX);
        material.Apply();
        core.TQFlushStates();
        const gfx::Device& device = *core.GetDevice();
        // A single choice drives all four colour sources: the vertex colour when it is enabled,
        // the material's own colours otherwise.
        const std::uint32_t source = c.vertexColor ? gfx::MCS_COLOR1 : gfx::MCS_MATERIAL;
        EXPECT_EQ(device.GetRenderState(gfx::RS_SPECULARENABLE), c.specular ? 1u : 0u);
        EXPECT_EQ(device.GetRenderState(gfx::RS_COLORVERTEX), c.vertexColor ? 1u : 0u);
        for (std::uint32_t state : {gfx::RS_DIFFUSEMATERIALSOURCE, gfx::RS_SPECULARMATERIALSOURCE,
                                    gfx::RS_AMBIENTMATERIALSOURCE, gfx::RS_EMISSIVEMATERIALSOURCE})
            EXPECT_EQ(device.GetRenderState(state), source) << state;
        EXPECT_EQ(device.GetRenderState(gfx::RS_SRCBLEND),
                  c.blending ? gfx::BLEND_DESTALPHA : gfx::BLEND_ONE);
        EXPECT_EQ(device.GetRenderState(gfx::RS_DESTBLEND),
                  c.blending ? gfx::BLEND_INVSRCCOLOR : gfx::BLEND_ZERO);
        EXPECT_EQ(device.GetRenderState(gfx::RS_BLENDOP), c.blending ? gfx::BLENDOP_MAX : gfx::BLENDOP_ADD);
        EXPECT_FLOAT_EQ(device.GetMaterial().diffuse.r, 1.0f);
        EXPECT_FLOAT_EQ(device.GetMaterial().power, 8.0f);
        // Opacity travels in the fourth component of pixel register 9.
        EXPECT_FLOAT_EQ(PixelConstant(9, 3), 0.5f);
        // These registers are compared only when specular is on: the power 8 sits in the third
        // component of vertex register 15, and the 0.5 in pixel register 1 is the green of the
        // specular colour (0.25, 0.5, 0.75).
        if (c.specular) {
            float power[4] = {};
            device.GetVertexShaderConstantF(15, power, 1);
            EXPECT_FLOAT_EQ(power[2], 8.0f);
            EXPECT_FLOAT_EQ(PixelConstant(1, 1), 0.5f);
        }
    }
}

// A texture of the manager with its own sampling settings.
class NamedTexture : public quarn::ITexture {
public:
    // Adopts a plain 4 by 4 texture in both cases. Only the m_byCube flag marks it as a cube,
    // which is enough for a test that reads stage states and draws nothing.
    NamedTexture(const char* name, bool cube) : ITexture(name)
    {
        Adopt(quarn::Core::Instance().TQCreateTexture(4, 4, 1, gfx::TQFMT_A8R8G8B8));
        m_byCube = cube ? 1 : 0;
    }
    // The constructor has already adopted the device texture, so there is nothing left to load.
    bool Load() override { return true; }
};

// Two named layers with different sampling go through one Apply, so a setting sent to the wrong
// stage shows up as a mismatch.
TEST_F(MaterialTest, StageBindsItsLayersWithTheirSamplingAndDisablesTheRest)
{
    quarn::TextureManager& manager = quarn::TextureManager::Instance();
    // The manager takes ownership, and the raw pointers it returns are used for the rest of the
    // test. The names must equal those given to the stage below, since the stage refers to its
    // textures by name.
    auto* first = manager.RegisterRessource(std::make_unique<NamedTexture>("first", false), true);
    auto* second = manager.RegisterRessource(std::make_unique<NamedTexture>("second", true), true);
    first->SetAddressU(gfx::TADDRESS_CLAMP);
    first->SetAddressV(gfx::TADDRESS_MIRROR);
    first->SetMinFilter(gfx::TEXF_POINT);
    first->SetMagFilter(gfx::TEXF_POINT);

    quarn::ShaderStage stage;
    stage.SetLayerCount(2);
    stage.SetTextureName(0, "first");
    stage.SetTextureName(1, "second");
    // TOP_ADD is chosen because it differs from the modulate expected further down, while the
    // alpha operation set next to it must arrive unchanged.
    stage.GetLayer(1).colorOp = gfx::TOP_ADD;
    stage.GetLayer(1).alphaOp = gfx::TOP_SELECTARG2;
    stage.Apply();
    core.TQFlushStates();
    const gfx::Device& device = *core.GetDevice();
    EXPECT_EQ(device.GetTexture(0), first->GetDeviceTexture());
    EXPECT_EQ(device.GetTexture(1), second->GetDeviceTexture());
    EXPECT_EQ(device.GetTexture(2), nullptr);
    EXPECT_EQ(device.GetSamplerState(0, gfx::SAMP_ADDRESSU), gfx::TADDRESS_CLAMP);
    EXPECT_EQ(device.GetSamplerState(0, gfx::SAMP_ADDRESSV), gfx::TADDRESS_MIRROR);
    EXPECT_EQ(device.GetSamplerState(0, gfx::SAMP_MINFILTER), gfx::TEXF_POINT);
    // The second texture was given no filters, so stage 1 shows the sampling a texture starts
    // with.
    EXPECT_EQ(device.GetSamplerState(1, gfx::SAMP_MINFILTER), gfx::TEXF_ANISOTROPIC);
    EXPECT_EQ(device.GetSamplerState(1, gfx::SAMP_MIPFILTER), gfx::TEXF_LINEAR);
    EXPECT_EQ(device.GetSamplerState(1, gfx::SAMP_MAXANISOTROPY), 4u);
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS_TEXCOORDINDEX), 0u);
    // A cube texture in a fixed-function stage reads along the reflection vector.
    EXPECT_EQ(device.GetTextureStageState(1, gfx::TSS_TEXCOORDINDEX), quarn::ShaderStage::kCubeTexCoordIndex);
    // Stored materials were made against stages that always modulate colour.
    EXPECT_EQ(device.GetTextureStageState(1, gfx::TSS_COLOROP), gfx::TOP_MODULATE);
    EXPECT_EQ(device.GetTextureStageState(1, gfx::TSS_ALPHAOP), gfx::TOP_SELECTARG2);
    // Layers 0 and 1 are in use, so stages 2 to 7 must have both operations disabled.
    for (std::uint32_t unused = 2; unused < 8; ++unused) {
        EXPECT_EQ(device.GetTextureStageState(unused, gfx::TSS_COLOROP), gfx::TOP_DISABLE) << unused;
        EXPECT_EQ(device.GetTextureStageState(unused, gfx::TSS_ALPHAOP), gfx::TOP_DISABLE) << unused;
    }

    // Without layers stage 0 holds no texture.
    stage.SetLayerCount(0);
    // The first Apply left a texture bound at stage 0, so this also proves that an empty stage
    // clears an old binding and doesn't just skip it.
    stage.Apply();
    EXPECT_EQ(device.GetTexture(0), nullptr);
}

// RequestRessource returns true when it makes the material and false when the name is already
// taken. The second request must leave the same object in place, so pointers handed out earlier
// stay valid.
TEST_F(MaterialTest, ManagerMakesAMaterialOncePerName)
{
    quarn::MaterialManager manager;
    EXPECT_TRUE(manager.RequestRessource("wood"));
    quarn::Material* wood = manager.GetRessource("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetName().Str(), "wood");
    EXPECT_FALSE(manager.RequestRessource("wood"));
    EXPECT_EQ(manager.GetRessource("wood"), wood);
    // A fresh material: black colours, full opacity, blending off with the usual factors.
    EXPECT_EQ(wood->GetDiffuse().GetPacked(), 0u);
    EXPECT_FLOAT_EQ(wood->opacity, 1.0f);
    EXPECT_FALSE(wood->GetAlphaBlending());
    EXPECT_EQ(wood->GetSrcBlend(), gfx::BLEND_SRCALPHA);
    EXPECT_EQ(wood->GetDestBlend(), gfx::BLEND_INVSRCALPHA);
    EXPECT_EQ(wood->GetBlendOp(), gfx::BLENDOP_ADD);
    EXPECT_EQ(wood->GetFirstShaderStage(), nullptr);
    // The type name includes the leading word "class"; a bare quarn::Material would not match.
    EXPECT_EQ(wood->GetType()->GetName().Str(), "class quarn::Material");
}

} // namespace

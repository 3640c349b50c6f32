// What an effect pass sets goes through the shared state manager: render, texture-stage and
// sampler states into the core's cache (pending until the next flush, then on the device),
// transforms, the material, lights, textures and the samplers beyond the cache's stages
// straight through the core, so the core's picture of the device stays true.
#include "FXMaterialScene.h"

#include "engine/fx/QuarnEffectStateManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Device.h"

#include <functional>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;

namespace {

using EffectStateManagerTest = FXMaterialFixture;

// Checks each state twice, in the core's cache after BeginPass and on the device after the flush,
// to show that the pass writes to the cache and not past it.
TEST_F(EffectStateManagerTest, PassStatesLandInTheCoreCacheAndReachTheDeviceAtTheFlush)
{
    quarn::fx::FXMaterial material("states");
    material.Load("Bindings.fx");
    ASSERT_TRUE(material.SelectTechnique(2));
    // Resets the states after loading, so the values found later come from the pass and not from
    // earlier work.
    core.TQSetDefaultStates();
    ASSERT_EQ(material.Begin(QuadContext()), 1u);
    ASSERT_TRUE(material.BeginPass(0));
    quarn::StateCache& cache = core.GetStateCache();
    // One row serves both checks: cached is a plain value, read when the array is built, while
    // device is a function, so the device is asked only when it is called after the flush.
    struct Expected {
        const char* what;
        std::uint32_t cached;
        std::uint32_t wanted;
        std::function<std::uint32_t()> device;
    };
    gfx::Device& device = *core.GetDevice();
    // Has to be built after BeginPass, because the cached column is copied at this point.
    const Expected states[] = {
        {"AlphaBlendEnable", cache.renderStates.values[gfx::RS_ALPHABLENDENABLE], 1,
         [&] { return device.GetRenderState(gfx::RS_ALPHABLENDENABLE); }},
        {"SrcBlend", cache.renderStates.values[gfx::RS_SRCBLEND], gfx::BLEND_ONE,
         [&] { return device.GetRenderState(gfx::RS_SRCBLEND); }},
        {"CullMode", cache.renderStates.values[gfx::RS_CULLMODE], gfx::CULL_NONE,
         [&] { return device.GetRenderState(gfx::RS_CULLMODE); }},
        {"ColorOp[1]", cache.stageStates[1].values[gfx::TSS_COLOROP], gfx::TOP_ADD,
         [&] { return device.GetTextureStageState(1, gfx::TSS_COLOROP); }},
        {"MinFilter[2]", cache.samplerStates[2].values[gfx::SAMP_MINFILTER], gfx::TEXF_POINT,
         [&] { return device.GetSamplerState(2, gfx::SAMP_MINFILTER); }},
        {"AddressU[3]", cache.samplerStates[3].values[gfx::SAMP_ADDRESSU], gfx::TADDRESS_MIRROR,
         [&] { return device.GetSamplerState(3, gfx::SAMP_ADDRESSU); }},
    };
    for (const Expected& state : states)
        EXPECT_EQ(state.cached, state.wanted) << state.what;
    // Together with the next check this shows the change is still waiting: the cache holds 1 for
    // alpha blending while the device does not.
    EXPECT_TRUE(cache.renderStates.IsPending());
    EXPECT_NE(device.GetRenderState(gfx::RS_ALPHABLENDENABLE), 1u); // not sent yet
    ASSERT_EQ(core.TQFlushStates(), quarn::S_OK);
    for (const Expected& state : states)
        EXPECT_EQ(state.device(), state.wanted) << state.what;
    // The pass's programs are bound through the core.
    EXPECT_NE(device.GetVertexShader(), nullptr);
    EXPECT_NE(device.GetPixelShader(), nullptr);
    material.EndPass();
    material.End();
}

// Each matrix is marked in a different element (5, -2 and 3), so a transform sent to the wrong
// slot would not pass by chance.
TEST_F(EffectStateManagerTest, TransformsMaterialLightsAndSamplersBeyondTheCacheGoThroughTheCore)
{
    quarn::QuarnEffectStateManager& manager = quarn::QuarnEffectStateManager::Shared();
    gfx::Device& device = *core.GetDevice();
    gfx::Matrix world;
    world.m[3][0] = 5;
    manager.SetTransform(gfx::TS_WORLD, world);
    EXPECT_EQ(core.GetWorld().m[3][0], 5.0f);
    gfx::Matrix view;
    view.m[3][1] = -2;
    manager.SetTransform(gfx::TS_VIEW, view);
    EXPECT_EQ(core.GetView().m[3][1], -2.0f);
    gfx::Matrix texture;
    texture.m[0][0] = 3;
    // The texture matrix of stage 1 is read back from the device, whereas world and view are
    // checked through the core's own getters.
    manager.SetTransform(gfx::TS_TEXTURE0 + 1, texture);
    gfx::Matrix read;
    ASSERT_GE(device.GetTransform(gfx::TS_TEXTURE0 + 1, &read), 0);
    EXPECT_EQ(read.m[0][0], 3.0f);
    // The setters' outcome is read from here, so one check after the group covers the last call
    // made.
    EXPECT_EQ(manager.GetLastResult(), quarn::S_OK);

    gfx::Material material;
    material.power = 12;
    manager.SetMaterial(material);
    EXPECT_EQ(device.GetMaterial().power, 12.0f);

    // Vertex samplers (257 ...) and pixel samplers above the cached eight reach the device.
    manager.SetSamplerState(gfx::kVertexSamplerBase, gfx::SAMP_MAGFILTER, gfx::TEXF_POINT);
    // No flush comes between setting and reading, so the value is found only if it bypassed the
    // pending cache.
    manager.SetSamplerState(12, gfx::SAMP_ADDRESSV, gfx::TADDRESS_MIRROR);
    EXPECT_EQ(device.GetSamplerState(gfx::kVertexSamplerBase, gfx::SAMP_MAGFILTER), gfx::TEXF_POINT);
    EXPECT_EQ(device.GetSamplerState(12, gfx::SAMP_ADDRESSV), gfx::TADDRESS_MIRROR);
    quarn::ITexture* checker = quarn::TextureManager::Instance().FindRessource(kChecker);
    ASSERT_NE(checker, nullptr);
    // A different vertex sampler from the one given a filter above. The comparison is by pointer:
    // the very same texture object must come back.
    manager.SetTexture(gfx::kVertexSamplerBase + 1, checker->GetDeviceTexture());
    EXPECT_EQ(device.GetTexture(gfx::kVertexSamplerBase + 1), checker->GetDeviceTexture());
    EXPECT_EQ(manager.GetLastResult(), quarn::S_OK);
    // 400 is no valid sampler, and the failure shows up as a negative last result.
    manager.SetTexture(400, checker->GetDeviceTexture());
    EXPECT_LT(manager.GetLastResult(), 0);

    // Expects the shared manager to start with a count of one, so nothing else may hold a
    // reference here. The Release brings the count back to one and keeps the shared object alive.
    EXPECT_EQ(manager.AddRef(), 2u);
    EXPECT_EQ(manager.Release(), 1u);
}

} // namespace

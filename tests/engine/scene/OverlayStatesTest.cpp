// What drawing an overlay leaves on the device, and when its quad is rebuilt.
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Overlay.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace {

// Gives each test a freshly initialised 64x48 offscreen device and shuts it down afterwards.
class OverlayStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mesa reads this variable when the GL context is made, so it has to be set before TQInit.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const quarn::D3DPresentParameters parameters = pallomir::test::OffscreenParameters(64, 48);
        core.SetAspectRatio(1.6f);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(core.TQInit(nullptr, parameters), quarn::S_OK);
        quarn::TextureManager::Instance();
    }
    void TearDown() override
    {
        // The texture manager goes first, while the device is still there; SetUp created them in
        // the opposite order.
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    // Reads corner i back from the vertex buffer, counted as BuildQuad orders them, so 3 is the
    // bottom-right one.
    quarn::OverlayVertex Corner(quarn::Overlay& overlay, int i)
    {
        void* data = nullptr;
        overlay.GetVertexBuffer()->Lock(0, quarn::Overlay::kBufferBytes, &data, gfx::LOCK_READONLY);
        quarn::OverlayVertex vertex;
        // The vertex is copied out before Unlock, because the locked pointer must not be used
        // after it.
        std::memcpy(&vertex, static_cast<const quarn::OverlayVertex*>(data) + i, sizeof vertex);
        overlay.GetVertexBuffer()->Unlock();
        return vertex;
    }

    quarn::Core& core = quarn::Core::Instance();
};

TEST_F(OverlayStates, DrawingLeavesTheOverlaysStatesOnTheDevice)
{
    quarn::Overlay overlay;
    overlay.SetAlphaBlending(true);
    overlay.SetAddressModes(gfx::TADDRESS_MIRROR, gfx::TADDRESS_CLAMP);
    quarn::Material& material = overlay.GetOwnMaterial();
    // The blend factors and the operation are set on the overlay's own material, and the table
    // below expects them on the device.
    material.SetAlphaBlending(true);
    material.SetSrcBlend(gfx::BLEND_DESTCOLOR);
    material.SetDestBlend(gfx::BLEND_ONE);
    material.SetBlendOp(gfx::BLENDOP_REVSUBTRACT);
    core.TQBeginRender(true);
    overlay.Render(0.0f);
    // The device is queried only after the flush, so the values compared are those that reached
    // it.
    core.TQFlushStates();
    core.TQEndRender(false, nullptr);
    const gfx::Device& device = *core.GetDevice();
    const struct {
        std::uint32_t state, value;
    } states[] = {
        {gfx::RS_ALPHABLENDENABLE, 1},
        {gfx::RS_ALPHATESTENABLE, 1},
        {gfx::RS_ALPHAREF, 1},
        {gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL},
        {gfx::RS_LIGHTING, 0},
        {gfx::RS_CULLMODE, gfx::CULL_CCW},
        {gfx::RS_ZWRITEENABLE, 0},
        {gfx::RS_ZENABLE, 0},
        {gfx::RS_COLORWRITEENABLE, 0xFFFFFFFFu},
        {gfx::RS_DIFFUSEMATERIALSOURCE, gfx::MCS_COLOR1},
        {gfx::RS_SRCBLEND, gfx::BLEND_DESTCOLOR},
        {gfx::RS_DESTBLEND, gfx::BLEND_ONE},
        {gfx::RS_BLENDOP, gfx::BLENDOP_REVSUBTRACT},
        // Vertex colours are switched off again once the quad is drawn.
        {gfx::RS_COLORVERTEX, 0},
    };
    for (const auto& s : states)
        EXPECT_EQ(device.GetRenderState(s.state), s.value) << "render state " << s.state;
    // The two address modes differ, so swapping u and v would show.
    EXPECT_EQ(device.GetSamplerState(0, gfx::SAMP_ADDRESSU), gfx::TADDRESS_MIRROR);
    EXPECT_EQ(device.GetSamplerState(0, gfx::SAMP_ADDRESSV), gfx::TADDRESS_CLAMP);
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS_COLOROP), gfx::TOP_MODULATE);
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS_COLORARG1), gfx::TA_CURRENT);
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS_COLORARG2), gfx::TA_TEXTURE);
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS_ALPHAOP), gfx::TOP_MODULATE);
    // A disabled colour operation on stage 1 ends the texture cascade after stage 0.
    EXPECT_EQ(device.GetTextureStageState(1, gfx::TSS_COLOROP), gfx::TOP_DISABLE);
    // Null shaders mean the quad is drawn by the fixed-function pipeline.
    EXPECT_EQ(device.GetVertexShader(), nullptr);
    EXPECT_EQ(device.GetPixelShader(), nullptr);
}

TEST_F(OverlayStates, TheQuadIsRebuiltOnlyWhenASettingOrTheViewportChanges)
{
    quarn::Overlay overlay;
    core.TQBeginRender(true);
    overlay.Render(0.0f);
    EXPECT_FALSE(overlay.IsDirty());
    // The target is 64 pixels wide, so the right edge less the half pixel is 63.5.
    EXPECT_FLOAT_EQ(Corner(overlay, 3).x, 63.5f);

    // A new viewport is noticed without any setting changing.
    core.TQSetViewport(false, 0, 0, 32, 24);
    overlay.Render(0.0f);
    // The right edge moves to 32 - 0.5 = 31.5 although no setter was called.
    EXPECT_FLOAT_EQ(Corner(overlay, 3).x, 31.5f);
    EXPECT_FLOAT_EQ(Corner(overlay, 3).y, 23.5f);

    // The setter only marks the quad as stale; the next Render rebuilds it and clears the mark.
    // Half of the 24-pixel height is 12, so the bottom edge goes to 24 + 12 - 0.5 = 35.5.
    overlay.SetYPos(0.5f);
    EXPECT_TRUE(overlay.IsDirty());
    overlay.Render(0.0f);
    EXPECT_FALSE(overlay.IsDirty());
    EXPECT_FLOAT_EQ(Corner(overlay, 3).y, 35.5f);
    core.TQEndRender(false, nullptr);
}

} // namespace

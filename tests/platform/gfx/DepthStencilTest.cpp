/*
 * Checks the per-pixel tests of the device, namely stencil, depth and scissor, and also the
 * texture matrix, by drawing screen rectangles on an 8x8 target and reading single pixels back.
 * The fixture gives each test its own device whose first stage passes the vertex colour straight
 * through, with colour cleared to opaque black, depth to 1 and stencil to 0. Render states persist
 * from draw to draw, so the order of state changes and draws matters inside a test.
 */
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

class GfxDepthStencil : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = MakeDevice(8, 8);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null device.
        ASSERT_TRUE(device);
        device->SetRenderState(RS_LIGHTING, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
        device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    }

    std::unique_ptr<Device> device;
};

} // namespace

TEST_F(GfxDepthStencil, StencilMarksAnAreaThatLaterDrawsRespect)
{
    device->SetRenderState(RS_STENCILENABLE, 1);
    device->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    device->SetRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    device->SetRenderState(RS_STENCILREF, 1);
    // With colour writes off, the next draw leaves its mark only in the stencil buffer: 1 in
    // columns 0 to 3, while the picture stays black.
    device->SetRenderState(RS_COLORWRITEENABLE, 0);
    DrawStrip(*device, PixelRect(0, 0, 4, 8, 0xFFFFFFFF));
    device->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFF00FF00));
    auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 4), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 4), 0xFF000000u);

    // Clearing the stencil buffer lifts the mask.
    device->Clear(0, nullptr, CLEAR_STENCIL, 0, 1.0f, 0);
    // The reference is now 0 and so is every stored value, so NOTEQUAL rejects the whole quad and
    // EQUAL further down accepts it.
    device->SetRenderState(RS_STENCILFUNC, CMP_NOTEQUAL);
    device->SetRenderState(RS_STENCILREF, 0);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFF0000));
    pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 4), 0xFF000000u);
    device->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFF0000));
    EXPECT_EQ(PixelAt(ReadBack(*device), 8, 6, 4), 0xFFFF0000u);
}

TEST_F(GfxDepthStencil, DepthFunctionsAndWriteMask)
{
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetRenderState(RS_ZFUNC, CMP_LESS);
    auto at = [](std::vector<TlVertex> quad, float z) {
        for (auto& v : quad)
            v.z = z;
        return quad;
    };
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    DrawStrip(*device, at(PixelRect(0, 0, 8, 8, 0xFF0000FF), 0.2f)); // drawn, depth untouched
    DrawStrip(*device, at(PixelRect(0, 0, 4, 8, 0xFF00FF00), 0.5f)); // still passes against 1.0
    // Only from here on is depth stored. White at 0.7 beats the 1.0 still held in the left half
    // but loses to red's 0.5 in the right half.
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    DrawStrip(*device, at(PixelRect(4, 0, 8, 8, 0xFFFF0000), 0.5f));
    DrawStrip(*device, at(PixelRect(0, 0, 8, 8, 0xFFFFFFFF), 0.7f)); // hidden on the right only
    auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 1), 0xFFFF0000u);
    // With the z test off, everything draws.
    device->SetRenderState(RS_ZENABLE, 0);
    // 0.9 lies behind the stored 0.7 and 0.5, so LESS would reject this quad if the test still
    // ran.
    DrawStrip(*device, at(PixelRect(0, 0, 8, 8, 0xFF00FFFF), 0.9f));
    EXPECT_EQ(PixelAt(ReadBack(*device), 8, 6, 1), 0xFF00FFFFu);
}

TEST_F(GfxDepthStencil, ScissorRectangleLimitsDrawing)
{
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 2 pass. The probes take two
    // corners inside, then one pixel beyond the right, bottom and left edges.
    device->SetScissorRect(Rect{2, 1, 5, 3});
    device->SetRenderState(RS_SCISSORTESTENABLE, 1);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 8, 4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 2), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF000000u);
}

TEST_F(GfxDepthStencil, TextureTransformTranslatesThroughTheThirdRow)
{
    // A 2D coordinate set is (u, v, 1, 0) to the texture matrix, so the third row moves it.
    auto texture = MakeTexture(*device, 2, 1, {0xFFFF0000, 0xFF0000FF});
    device->SetTexture(0, texture.get());
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    Matrix shift;
    shift.m[2][0] = 0.5f;
    // Column 1 samples u = 1.5 / 8 = 0.1875, which moves to 0.6875, the blue texel. Column 6 moves
    // from 0.8125 to 1.3125 and wraps to 0.3125, the red texel.
    device->SetTransform(TS_TEXTURE0, shift);
    device->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 1), 0xFFFF0000u);
    // The matrix stays set; turning off the flags alone must bring column 1 back to u = 0.1875 and
    // red.
    device->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    EXPECT_EQ(PixelAt(ReadBack(*device), 8, 1, 1), 0xFFFF0000u);
}

} // namespace pallomir::gfx::test

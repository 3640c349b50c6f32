/*
 * Checks rendering into textures and copying between surfaces, by reading back pixels of the
 * target or of the back buffer. The fixture supplies a fresh device and an 8x8 target texture,
 * which tests bind to a render-target slot, draw or fill, and then sample, stretch or read. State
 * set on the device persists between draws, so a test picks UseColour or UseTexture before it
 * draws. The multisample test at the end stands outside the fixture because it asks for its own
 * sample count.
 */
#include "GfxTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

// Googletest builds a new fixture for each test, so device state changed by one test does not
// reach the next. A fatal failure in SetUp keeps the test body from running, which lets the bodies
// use device and target without checking them.
class GfxRenderTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = MakeDevice(8, 8);
        ASSERT_TRUE(device);
        device->SetRenderState(RS_LIGHTING, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
        target = device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
        ASSERT_TRUE(target);
    }

    // Also takes any texture off stage 0, so a target sampled earlier is not still bound there
    // when it is drawn into.
    void UseColour()
    {
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    }

    // Colour and alpha both come from the texture, so the vertex colour of the quad that carries
    // it has no effect.
    void UseTexture(Texture* texture)
    {
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    }

    // Red over the top half of the target, drawn with clip-space coordinates (y up).
    void DrawTopHalfInClipSpace()
    {
        // Going from y = 1 down to y = 0 fills rows 0 to 3 of the eight. A depth of 0.5 passes
        // against the 1.0 that the caller clears to.
        const LVertex top[] = {{-1, 1, 0.5f, 0xFFFF0000, 0, 0},
                               {1, 1, 0.5f, 0xFFFF0000, 0, 0},
                               {-1, 0, 0.5f, 0xFFFF0000, 0, 0},
                               {1, 0, 0.5f, 0xFFFF0000, 0, 0}};
        device->SetFVF(kLFvf);
        device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, top, sizeof(LVertex));
    }

    // Members are destroyed in reverse order, so target is released before the device that created
    // it. Keep device declared first.
    std::unique_ptr<Device> device;
    std::unique_ptr<Texture> target;
};

} // namespace

TEST_F(GfxRenderTarget, DrawnTargetSamplesTheRightWayUp)
{
    ASSERT_EQ(device->SetRenderTarget(0, target->GetSurfaceLevel(0)), S_OK_RESULT);
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    UseColour();
    DrawTopHalfInClipSpace();

    // The target itself holds the picture top row first.
    std::vector<uint8_t> pixels;
    ASSERT_EQ(device->ReadSurface(target->GetSurfaceLevel(0), ReadbackFormat::Bgra, &pixels), S_OK_RESULT);
    // Row 0 must be red and row 7 blue; a picture stored bottom row first would swap them.
    EXPECT_EQ(PixelAt(pixels, 8, 3, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 7), 0xFF0000FFu);

    // Sampled onto the back buffer with texture coordinate (0, 0) at the top.
    ASSERT_EQ(device->SetRenderTarget(0, device->GetBackBuffer()), S_OK_RESULT);
    UseTexture(target.get());
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 6), 0xFF0000FFu);
}

TEST_F(GfxRenderTarget, SettingATargetResetsTheViewport)
{
    auto small = device->CreateTexture(4, 2, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
    ASSERT_TRUE(small);
    // The values differ from both the 8x8 back buffer and the 4x2 target, so the sizes and origin
    // read below can only come from a reset to the new target.
    device->SetViewport(Viewport{1, 1, 2, 2, 0, 1});
    ASSERT_EQ(device->SetRenderTarget(0, small->GetSurfaceLevel(0)), S_OK_RESULT);
    Viewport viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 4u);
    EXPECT_EQ(viewport.height, 2u);
    EXPECT_EQ(viewport.x, 0u);
    // Only render-target textures are targets; the first slot never empties.
    auto plain = device->CreateTexture(4, 4, 1, 0, TQFMT_A8R8G8B8, POOL_MANAGED);
    // The usage flag decides, not the format: this texture has the same format as the target
    // accepted above.
    EXPECT_NE(device->SetRenderTarget(0, plain->GetSurfaceLevel(0)), S_OK_RESULT);
    EXPECT_NE(device->SetRenderTarget(0, nullptr), S_OK_RESULT);
}

TEST_F(GfxRenderTarget, DepthTestInATargetWithItsOwnDepthSurface)
{
    auto depth = device->CreateDepthStencilSurface(8, 8, TQFMT_D16, 0, 0, true);
    ASSERT_TRUE(depth);
    device->SetRenderTarget(0, target->GetSurfaceLevel(0));
    device->SetDepthStencilSurface(depth.get());
    // The clear comes after both surfaces are bound, because it fills whatever is bound at that
    // moment.
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetRenderState(RS_ZFUNC, CMP_LESS);
    UseColour();
    auto nearQuad = PixelRect(0, 0, 8, 8, 0xFF00FF00);
    auto farQuad = PixelRect(0, 0, 8, 8, 0xFFFF0000);
    for (auto& v : nearQuad)
        v.z = 0.25f;
    for (auto& v : farQuad)
        v.z = 0.75f;
    // The near quad goes first. 0.25 is less than the cleared 1.0 and is drawn; 0.75 is not less
    // than 0.25 and is rejected. Without a working depth test the later red quad would cover the
    // green one.
    DrawStrip(*device, nearQuad);
    DrawStrip(*device, farQuad);
    std::vector<uint8_t> pixels;
    device->ReadSurface(target->GetSurfaceLevel(0), ReadbackFormat::Bgra, &pixels);
    EXPECT_EQ(PixelAt(pixels, 8, 4, 4), 0xFF00FF00u);
}

TEST_F(GfxRenderTarget, StretchRectScalesBetweenSurfaces)
{
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const Rect topLeft{0, 0, 4, 4};
    // The rectangle limits this second clear to the top-left quarter of the back buffer.
    device->Clear(1, &topLeft, CLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    auto small = device->CreateTexture(4, 4, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
    ASSERT_TRUE(small);
    // Null rectangles mean whole surfaces, so 8x8 shrinks to 4x4 and the yellow quarter lands on
    // pixels 0 and 1 of each axis. Point filtering keeps black from mixing into it.
    ASSERT_EQ(
        device->StretchRect(device->GetBackBuffer(), nullptr, small->GetSurfaceLevel(0), nullptr, TEXF_POINT),
        S_OK_RESULT);
    std::vector<uint8_t> pixels;
    device->ReadSurface(small->GetSurfaceLevel(0), ReadbackFormat::Bgra, &pixels);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(pixels, 4, 1, 1), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 3), 0xFF000000u);
    // The right edge 9 exceeds the width of 8. Such a rectangle is refused, not cut to fit.
    const Rect outside{0, 0, 9, 4};
    EXPECT_NE(device->StretchRect(device->GetBackBuffer(), &outside, small->GetSurfaceLevel(0), nullptr,
                                  TEXF_LINEAR),
              S_OK_RESULT);

    // Copying a target into a lockable texture makes its texels readable by a lock.
    auto copy = device->CreateTexture(4, 4, 1, 0, TQFMT_A8R8G8B8, POOL_SYSTEMMEM);
    ASSERT_EQ(device->GetRenderTargetData(small->GetSurfaceLevel(0), copy->GetSurfaceLevel(0)), S_OK_RESULT);
    LockedRect locked;
    ASSERT_EQ(copy->LockRect(0, &locked, nullptr, LOCK_READONLY), S_OK_RESULT);
    // The first four locked bytes are the top-left texel as blue, green, red, alpha, which a
    // little-endian load turns into 0xAARRGGBB.
    uint32_t first;
    std::memcpy(&first, locked.bits, 4);
    EXPECT_EQ(first, 0xFFFFFF00u);
    copy->UnlockRect(0);
}

TEST_F(GfxRenderTarget, ColorFillIgnoresViewportAndMasks)
{
    // Either setting would hold back an ordinary draw: the viewport leaves a 2x2 corner and the
    // zero mask stops all colour writes.
    device->SetViewport(Viewport{0, 0, 2, 2, 0, 1});
    device->SetRenderState(RS_COLORWRITEENABLE, 0);
    const Rect area{2, 3, 6, 5};
    ASSERT_EQ(device->ColorFill(target->GetSurfaceLevel(0), nullptr, 0xFF000000), S_OK_RESULT);
    ASSERT_EQ(device->ColorFill(target->GetSurfaceLevel(0), &area, 0x80FF8000), S_OK_RESULT);
    std::vector<uint8_t> pixels;
    device->ReadSurface(target->GetSurfaceLevel(0), ReadbackFormat::Bgra, &pixels);
    // The area covers columns 2 to 5 and rows 3 and 4. Its first and last pixels are checked, then
    // the neighbours just right of it and just above it. The alpha of 0x80 is stored as given, not
    // blended.
    EXPECT_EQ(PixelAt(pixels, 8, 2, 3), 0x80FF8000u);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 4), 0x80FF8000u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 2), 0xFF000000u);
    const Rect outside{0, 0, 9, 1};
    EXPECT_NE(device->ColorFill(target->GetSurfaceLevel(0), &outside, 0), S_OK_RESULT);
    // The write mask still holds for drawing afterwards.
    device->SetRenderTarget(0, target->GetSurfaceLevel(0));
    UseColour();
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    device->ReadSurface(target->GetSurfaceLevel(0), ReadbackFormat::Bgra, &pixels);
    EXPECT_EQ(PixelAt(pixels, 8, 0, 0), 0xFF000000u);
}

TEST_F(GfxRenderTarget, ReleasedTargetIsUnbound)
{
    device->SetRenderTarget(0, device->GetBackBuffer());
    device->SetRenderTarget(1, target->GetSurfaceLevel(0));
    // The texture is destroyed while its surface is still in slot 1. The device has to empty the
    // slot itself, or the next clear would work on a surface that no longer exists.
    target.reset();
    EXPECT_EQ(device->GetRenderTarget(1), nullptr);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(PixelAt(ReadBack(*device), 8, 0, 0), 0xFF00FF00u);
}

TEST(GfxMultisample, RefusedSampleCountsFallBack)
{
    std::string error;
    auto device = MakeDevice(8, 8, 16, &error);
    ASSERT_TRUE(device) << error;
    // Sixteen samples were requested; the parameters hold what was granted. That may be fewer, or
    // 0 for no multisampling, but not 1.
    const uint32_t samples = device->Parameters().multiSampleType;
    EXPECT_LE(int(samples), device->Caps().maxSamples);
    EXPECT_NE(samples, 1u);
    // Drawing and readback work the same as without multisampling.
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The quad's edges fall on pixel borders, so each pixel is covered fully or not at all.
    // Resolving the samples blends nothing and the colours can be compared exactly.
    DrawStrip(*device, PixelRect(0, 0, 4, 8, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 4), 0xFF000000u);

    // A single-sampled target keeps drawing while the multisampled depth surface of the
    // back buffer stays set: the depth surface that does not fit is left out.
    auto target = device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
    ASSERT_TRUE(target);
    device->SetRenderTarget(0, target->GetSurfaceLevel(0));
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The temporary returned by PixelRect lives until the end of the full expression, so its data
    // stays valid during the draw.
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, PixelRect(0, 0, 4, 8, 0xFFFF0000).data(),
                                      sizeof(TlVertex)),
              S_OK_RESULT);
    std::vector<uint8_t> rt;
    device->ReadSurface(target->GetSurfaceLevel(0), ReadbackFormat::Bgra, &rt);
    EXPECT_EQ(PixelAt(rt, 8, 1, 4), 0xFFFF0000u);

    // Grabbing part of the multisampled back buffer into a smaller texture resolves first.
    auto grab = device->CreateTexture(2, 4, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
    const Rect left{0, 0, 4, 8};
    // OpenGL cannot scale in a blit that reads a multisampled framebuffer, so 4x8 to 2x4 needs a
    // step in between. The source half is all white, so linear filtering still gives pure white.
    ASSERT_EQ(
        device->StretchRect(device->GetBackBuffer(), &left, grab->GetSurfaceLevel(0), nullptr, TEXF_LINEAR),
        S_OK_RESULT)
        << device->LastError();
    device->ReadSurface(grab->GetSurfaceLevel(0), ReadbackFormat::Bgra, &rt);
    // The vector now holds the grabbed picture, so the row width passed is 2 and no longer 8.
    EXPECT_EQ(PixelAt(rt, 2, 1, 2), 0xFFFFFFFFu);
}

} // namespace pallomir::gfx::test

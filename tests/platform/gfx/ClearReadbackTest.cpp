/*
 * Clears small offscreen devices and compares the bytes read back, covering exact colours, the
 * limits set by viewport and rectangle, and the 3-byte format. Two further tests leave pixels
 * aside: one checks how BeginScene and EndScene pair up, the other what resources do once their
 * device is gone.
 */
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

namespace pallomir::gfx::test {

TEST(GfxClear, ClearColoursReadBackExactly)
{
    std::string error;
    auto device = MakeDevice(16, 8, 0, &error);
    ASSERT_TRUE(device) << error;
    // Several alphas are below 0xFF, one of them 0, so a clear that blended or scaled by alpha
    // would change the colour.
    const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x0000FF00,
                                0xFF0000FF, 0x12345678, 0xFE010203};
    for (uint32_t colour : colours) {
        ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, colour, 1.0f, 0),
                  S_OK_RESULT);
        const auto pixels = ReadBack(*device);
        // Four bytes per pixel without row padding, which PixelAt relies on when it is given only
        // the width.
        ASSERT_EQ(pixels.size(), 16u * 8u * 4u);
        EXPECT_EQ(PixelAt(pixels, 16, 0, 0), colour);
        EXPECT_EQ(PixelAt(pixels, 16, 15, 7), colour);
    }
}

TEST(GfxClear, ClearCoversViewportAndRectanglesOnly)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    // The whole target is made black before the viewport is set, since later clears reach only
    // inside it.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Rows are counted from the top: a viewport at y = 1 starts at the second row.
    Viewport viewport{2, 1, 4, 3, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(viewport), S_OK_RESULT);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    const Rect rect{0, 0, 3, 2}; // cut by the viewport to x 2..3, y 1
    device->Clear(1, &rect, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    const auto pixels = ReadBack(*device);
    // The viewport covers x 2 to 5 and y 1 to 3. The pixels lie on both sides of its edges: (5, 3)
    // is the last one inside, (6, 3) and (5, 4) are just outside. (3, 1) stays red because the
    // rectangle's right edge, 3, is exclusive.
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 4), 0xFF000000u);
}

TEST(GfxClear, BgrReadbackDropsAlpha)
{
    auto device = MakeDevice(4, 2);
    ASSERT_TRUE(device);
    device->Clear(0, nullptr, CLEAR_TARGET, 0x80102030, 1.0f, 0);
    std::vector<uint8_t> bgr;
    ASSERT_EQ(device->ReadBackBuffer(ReadbackFormat::Bgr, &bgr), S_OK_RESULT);
    ASSERT_EQ(bgr.size(), 4u * 2u * 3u);
    // Blue comes first: 0x80102030 becomes 30 20 10, and the 80 of alpha is left out.
    EXPECT_EQ(bgr[0], 0x30);
    EXPECT_EQ(bgr[1], 0x20);
    EXPECT_EQ(bgr[2], 0x10);
}

TEST(GfxClear, SceneBracketsAreChecked)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    EXPECT_NE(device->EndScene(), S_OK_RESULT);
    EXPECT_EQ(device->BeginScene(), S_OK_RESULT);
    // The refused second BeginScene leaves the first scene open, so a single EndScene still closes
    // it.
    EXPECT_NE(device->BeginScene(), S_OK_RESULT);
    EXPECT_EQ(device->EndScene(), S_OK_RESULT);
    EXPECT_EQ(device->Present(), S_OK_RESULT);
}

} // namespace pallomir::gfx::test

namespace pallomir::gfx::test {

TEST(GfxLifetime, ResourcesOutlivingTheDeviceAreOrphaned)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    auto texture = device->CreateTexture(4, 4, 1, 0, TQFMT_A8R8G8B8, POOL_MANAGED);
    auto buffer = device->CreateVertexBuffer(64, 0, 0, POOL_MANAGED);
    auto shader =
        device->CreatePixelShader("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    ASSERT_TRUE(texture && buffer && shader);
    // The texture is still bound when the device is destroyed, so the device's end has to cope
    // with a resource in use.
    device->SetTexture(0, texture.get());
    device.reset();
    EXPECT_TRUE(texture->IsOrphaned());
    LockedRect locked;
    // Once orphaned, a lock has to return an error instead of reaching for the device that is
    // gone.
    EXPECT_NE(texture->LockRect(0, &locked, nullptr, 0), S_OK_RESULT);
    void* data = nullptr;
    EXPECT_NE(buffer->Lock(0, 0, &data, 0), S_OK_RESULT);
    // The resources are released explicitly so that their destructors run within the test, after
    // the device has been destroyed.
    texture.reset();
    buffer.reset();
    shader.reset();
}

} // namespace pallomir::gfx::test

/*
 * Draws through a device into a small target and compares single read-back pixels with positions
 * worked out by hand. One test sends strips through world, view and projection matrices to check
 * screen axes and depth order; the other writes one texel through a locked rectangle and looks for
 * it on screen. Both turn lighting off and let stage 0 select a single argument, so the expected
 * colours are the plain inputs.
 */
#include "GfxTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

// Left-handed perspective projection with depth 0 at the near plane and 1 at the far one.
Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovY / 2), xScale = yScale / aspect;
    Matrix m;
    m.m[0][0] = xScale;
    m.m[1][1] = yScale;
    // Depth is (z * m[2][2] + m[3][2]) / w, and m[2][3] makes w equal to z. With zn = 1 and zf =
    // 100, z = 100 gives (101.01 - 1.01) / 100 = 1.
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    m.m[3][3] = 0;
    return m;
}

Matrix Translation(float x, float y, float z)
{
    Matrix m;
    // Only row 3 is written, so the diagonal has to come from Matrix's default construction.
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

std::vector<LVertex> Square(float cx, float cy, float z, float half, uint32_t color)
{
    return {{cx - half, cy + half, z, color, 0, 0},
            {cx + half, cy + half, z, color, 0, 0},
            {cx - half, cy - half, z, color, 0, 0},
            {cx + half, cy - half, z, color, 0, 0}};
}

} // namespace

TEST(GfxTransforms, PerspectiveSceneKeepsAxesAndDepthOrder)
{
    auto device = MakeDevice(16, 16);
    ASSERT_TRUE(device);
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->SetTransform(TS_PROJECTION, PerspectiveFovLH(3.14159265f / 2, 1.0f, 1.0f, 100.0f));
    device->SetTransform(TS_VIEW, Translation(0, 0, 5)); // the camera looks down +z from z = -5
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetFVF(kLFvf);
    // A far red square drawn after a near green one that covers its left half.
    const auto nearSquare = Square(-1.5f, 0, 0, 1.5f, 0xFF00FF00);
    // At view z = 10 this covers columns 5.6 to 10.4, the near square at z = 5 columns 3.2 to 8.
    // Column 6 lies in both, and as red is drawn later, only the depth test keeps it green.
    const auto farSquare = Square(0, 0, 5, 3, 0xFFFF0000);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, nearSquare.data(), sizeof(LVertex));
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, farSquare.data(), sizeof(LVertex));
    // A small blue square up and to the right (+x right, +y up on screen).
    device->SetTransform(TS_WORLD, Translation(3, 3, 0));
    // Lands on columns 12 to 13.6 and rows 2.4 to 4; with both axes flipped it would cover pixel
    // (3, 12), checked below.
    const auto marker = Square(0, 0, 0, 0.5f, 0xFF0000FF);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, marker.data(), sizeof(LVertex));
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 16, 6, 8), 0xFF00FF00u);  // near square in front
    EXPECT_EQ(PixelAt(pixels, 16, 10, 8), 0xFFFF0000u); // far square beside it
    EXPECT_EQ(PixelAt(pixels, 16, 12, 3), 0xFF0000FFu); // upper right
    EXPECT_EQ(PixelAt(pixels, 16, 3, 12), 0xFF000000u);

    Matrix back;
    ASSERT_EQ(device->GetTransform(TS_WORLD, &back), S_OK_RESULT);
    EXPECT_EQ(back.m[3][0], 3.0f);
    EXPECT_NE(device->SetTransform(99, back), S_OK_RESULT);
}

TEST(GfxTransforms, LockedSubRectangleUploadsOnlyItsTexels)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(*device, 2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    ASSERT_TRUE(texture);
    // Right and bottom are exclusive, so this is texel (1, 1) alone.
    const Rect corner{1, 1, 2, 2};
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, &corner, 0), S_OK_RESULT);
    *static_cast<uint32_t*>(locked.bits) = 0xFFFFFFFF;
    EXPECT_NE(texture->LockRect(0, &locked, nullptr, 0), S_OK_RESULT); // already locked
    ASSERT_EQ(texture->UnlockRect(0), S_OK_RESULT);
    // Right edge 3 exceeds the width of 2. The unlock has to come first, or this lock would fail
    // merely for being the second.
    const Rect outside{1, 1, 3, 2};
    EXPECT_NE(texture->LockRect(0, &locked, &outside, 0), S_OK_RESULT);
    device->SetTexture(0, texture.get());
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    // Each texel covers 2 x 2 pixels: (3, 3) shows the written texel, the other two its untouched
    // neighbours.
    EXPECT_EQ(PixelAt(pixels, 4, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 0), 0xFF000000u);
}

} // namespace pallomir::gfx::test

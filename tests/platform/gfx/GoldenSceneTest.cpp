/*
 * Renders one 64x48 overlay picture and compares it with a stored image, so that blending,
 * modulation, both filters, the alpha test and drawing into a texture are checked together.
 * Helpers make the texel patterns, the rotated quad and the stage setup. The order of the draws
 * matters: the small render target is filled before the back buffer pass samples it, and states
 * set for one overlay stay in force until changed.
 */
#include "GfxTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

std::vector<uint32_t> Checker(uint32_t size)
{
    // Texels with an odd x + y are opaque; the others, (0, 0) among them, have alpha 0, which the
    // alpha test in the scene discards.
    std::vector<uint32_t> texels(size * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            texels[y * size + x] = ((x + y) & 1) ? 0xFFFFC040 : 0x00000000;
    return texels;
}

std::vector<uint32_t> Gradient(uint32_t size)
{
    // Red rises from left to right; downwards, blue rises while alpha falls. Dividing by size - 1
    // lets the last row and column reach exactly 255, so size must be at least 2. For size 8, x =
    // 3 gives 765 / 7 = 109.
    std::vector<uint32_t> texels(size * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            texels[y * size + x] =
                ColorArgb(255 - y * 255 / (size - 1), x * 255 / (size - 1), 64, y * 255 / (size - 1));
    return texels;
}

// A quad rotated about its centre, in pixel coordinates, as the overlay builds it.
std::vector<TlVertex> RotatedQuad(float cx, float cy, float half, float angle, uint32_t color)
{
    // Each corner is turned about the origin and then moved to the centre, with the same
    // half-pixel shift as PixelRect. As y points down, positive angles turn clockwise on screen: a
    // quarter turn takes (-10, -10) to (10, -10).
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::vector<TlVertex> out;
    for (int i = 0; i < 4; ++i)
        out.push_back({cx + corners[i][0] * c - corners[i][1] * s - 0.5f,
                       cy + corners[i][0] * s + corners[i][1] * c - 0.5f, 0, 1, color, uv[i][0], uv[i][1]});
    return out;
}

// Multiplies vertex colour and texture in both colour and alpha. This overwrites the stage 0
// operations, so a caller that wants others sets them afterwards.
void Modulate(Device& device, Texture* texture)
{
    device.SetTexture(0, texture);
    device.SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    device.SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device.SetTextureStageState(0, TSS_COLORARG2, TA_TEXTURE);
    device.SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    device.SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    device.SetTextureStageState(0, TSS_ALPHAARG2, TA_TEXTURE);
}

} // namespace

// Overlays as the engine draws them: a blended gradient, a rotated tinted quad, an
// alpha-tested checker, and a render target drawn into and shown as a small picture.
TEST(GfxGolden, OverlayScene)
{
    auto device = MakeDevice(kWidth, kHeight);
    ASSERT_TRUE(device);
    auto gradient = MakeTexture(*device, 8, 8, Gradient(8));
    auto checker = MakeTexture(*device, 4, 4, Checker(4));
    // Direct3D 9 allows render targets only in the default pool, so MakeTexture, which uses the
    // managed pool, does not fit here.
    auto target = device->CreateTexture(16, 16, 1, USAGE_RENDERTARGET, TQFMT_A8R8G8B8, POOL_DEFAULT);
    ASSERT_TRUE(gradient && checker && target);
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_ZENABLE, 0);
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    device->SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);

    ASSERT_EQ(device->BeginScene(), S_OK_RESULT);
    device->SetRenderTarget(0, target->GetSurfaceLevel(0));
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF203040, 1.0f, 0);
    Modulate(*device, nullptr);
    // No texture is bound for this pass, so both operations are switched to take the vertex colour
    // alone.
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    // The red part fills only one corner of the 16x16 target, so a flipped or mirrored copy would
    // not match the golden image.
    DrawStrip(*device, PixelRect(0, 0, 8, 6, 0xFFFF0000));

    device->SetRenderTarget(0, device->GetBackBuffer());
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF102030, 1.0f, 0);
    Modulate(*device, gradient.get());
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    DrawStrip(*device, PixelRect(2, 2, 34, 34, 0xFFFFFFFF));
    DrawStrip(*device, RotatedQuad(44, 20, 10, 0.5f, 0xC080FF80));

    Modulate(*device, checker.get());
    device->SetSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    device->SetRenderState(RS_ALPHAREF, 1);
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    // Coordinates up to 2 repeat the 4x4 checker twice each way, so every texel covers 2x2 pixels.
    // Point filtering keeps alpha at 0 or 255; mixed values would pass the reference of 1.
    DrawStrip(*device, PixelRect(20, 28, 36, 44, 0xFFFFFFFF, 0, 0, 2, 2));
    device->SetRenderState(RS_ALPHATESTENABLE, 0);
    device->SetRenderState(RS_ALPHABLENDENABLE, 0);

    Modulate(*device, target.get());
    // The target is shown at its own size of 16x16, one texel per pixel, ending at the bottom row.
    DrawStrip(*device, PixelRect(42, 32, 58, 48, 0xFFFFFFFF));
    ASSERT_EQ(device->EndScene(), S_OK_RESULT);

    std::vector<uint8_t> rgba;
    ASSERT_EQ(device->ReadBackBuffer(ReadbackFormat::Rgba, &rgba), S_OK_RESULT);
    std::string message;
    EXPECT_TRUE(MatchesGolden("gfx_overlay_scene", kWidth, kHeight, rgba, 3, &message)) << message;
}

} // namespace pallomir::gfx::test

/*
 * Checks vertex lighting, the storage of lights and vertex fog by drawing quads over a 4x4 target
 * and comparing one pixel with a colour worked out by hand. The lighting tests share a fixture
 * that sets up a material, and its draw helper clears, draws and reads back, so a test can change
 * lights between calls. The fog test makes its own device with lighting off. No test sets a
 * transform, so the untransformed quads are given from -1 to 1 in x and y.
 */
#include "GfxTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

// Must match FVF_XYZ | FVF_NORMAL: position, then normal, with no colour.
struct NormalVertex {
    float x, y, z;
    float nx, ny, nz;
};

class GfxLighting : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = MakeDevice(4, 4);
        ASSERT_TRUE(device);
        device->SetRenderState(RS_LIGHTING, 1);
        // Without vertex colours the lit result comes from the material alone. Its diffuse
        // channels all differ, so swapped channels would show.
        device->SetRenderState(RS_COLORVERTEX, 0);
        device->SetRenderState(RS_ZENABLE, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
        Material material;
        material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        material.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
        device->SetMaterial(material);
    }

    uint32_t DrawFacingQuad()
    {
        // A quad facing the viewer (normal towards -z) covering the whole target.
        const NormalVertex quad[] = {{-1, 1, 0.5f, 0, 0, -1},
                                     {1, 1, 0.5f, 0, 0, -1},
                                     {-1, -1, 0.5f, 0, 0, -1},
                                     {1, -1, 0.5f, 0, 0, -1}};
        device->SetFVF(FVF_XYZ | FVF_NORMAL);
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex));
        return PixelAt(ReadBack(*device), 4, 2, 2);
    }

    std::unique_ptr<Device> device;
};

} // namespace

TEST_F(GfxLighting, DirectionalLightAndAmbient)
{
    Light light;
    light.type = LIGHT_DIRECTIONAL;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, 1};
    ASSERT_EQ(device->SetLight(0, light), S_OK_RESULT);
    ASSERT_EQ(device->LightEnable(0, true), S_OK_RESULT);
    device->SetRenderState(RS_AMBIENT, 0x00202020);
    // The light meets the surface head on and gives the full diffuse 255, 127.5 and 64. Ambient
    // adds 32 * 0.5 = 16 to each channel, so red clips at 0xFF, green reaches 0x90 and blue 0x50.
    EXPECT_LE(ColorDistance(DrawFacingQuad(), 0xFFFF9050), 2);

    // A light from the side lights nothing; only the ambient part stays.
    light.direction = {1, 0, 0};
    device->SetLight(0, light);
    // The light direction is at right angles to the normal, so its cosine is 0 and the ambient 16
    // = 0x10 is left in each channel.
    EXPECT_LE(ColorDistance(DrawFacingQuad(), 0xFF101010), 2);

    device->LightEnable(0, false);
    device->SetRenderState(RS_AMBIENT, 0);
    EXPECT_LE(ColorDistance(DrawFacingQuad(), 0xFF000000), 1);
}

TEST_F(GfxLighting, PointLightFallsOffWithDistance)
{
    Light light;
    light.type = LIGHT_POINT;
    light.diffuse = {1, 1, 1, 1};
    light.position = {0, 0, -1.5f}; // two units in front of the quad
    light.range = 100;
    // The light is divided by attenuation0 + attenuation1 * distance. A zero constant term makes
    // it fall off purely with 1 / distance: here 1 / (0.5 * 2.449) = 0.816, and the cosine is
    // 0.816 too. Red becomes 170 = 0xAA and green 85 = 0x55.
    light.attenuation0 = 0;
    light.attenuation1 = 0.5f;
    device->SetLight(3, light);
    device->LightEnable(3, true);
    // Lighting is per vertex: every corner is sqrt(6) away and sees the light at
    // cos = 2 / sqrt(6), so each gets 2/3 of the light with this attenuation.
    EXPECT_LE(ColorDistance(DrawFacingQuad(), 0xFFAA552A), 3);
    // Twice the linear term halves the light, to 1/3 of full strength, so red drops to 85 = 0x55.
    light.attenuation1 = 1.0f;
    device->SetLight(3, light);
    EXPECT_LE(ColorDistance(DrawFacingQuad(), 0xFF552A15), 3);
    Light back;
    // Slot 3 must return the latest values, and slot 7, which was never set, must report a
    // failure.
    ASSERT_EQ(device->GetLight(3, &back), S_OK_RESULT);
    EXPECT_EQ(back.attenuation1, 1.0f);
    EXPECT_TRUE(device->GetLightEnable(3));
    EXPECT_NE(device->GetLight(7, &back), S_OK_RESULT);
}

} // namespace pallomir::gfx::test

namespace pallomir::gfx::test {

namespace {

// Render states are 32-bit integers, so fog distances travel as the bit pattern of a float.
// Bits(1.0f) is 0x3F800000, where a plain conversion would give 1. Copying with memcpy avoids
// breaking the aliasing rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

TEST(GfxFog, LinearVertexFogAndSpecularAlphaFactor)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_ZENABLE, 0);
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->SetRenderState(RS_FOGENABLE, 1);
    device->SetRenderState(RS_FOGCOLOR, 0xFFFF0000);
    device->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    device->SetRenderState(RS_FOGSTART, Bits(0.0f));
    device->SetRenderState(RS_FOGEND, Bits(1.0f));
    // Half way between fog start and end: half fog.
    const LVertex quad[] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                            {-1, -1, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1, -1, 0.5f, 0xFFFFFFFF, 0, 0}};
    // The fog factor is (1 - 0.5) / (1 - 0) = 0.5, the share of the vertex colour that remains.
    // White and red both have full red, so only green and blue fall to about 0x80.
    device->SetFVF(kLFvf);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(LVertex));
    EXPECT_LE(ColorDistance(PixelAt(ReadBack(*device), 4, 1, 1), 0xFFFF8080), 2);

    // Pre-transformed vertices bring their own fog factor in the specular alpha.
    struct Vertex {
        // The members follow the order the vertex format prescribes: position with rhw, diffuse,
        // then specular.
        float x, y, z, rhw;
        uint32_t diffuse, specular;
    };
    const Vertex tl[] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0x40000000},
                         {3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0x40000000},
                         {-0.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0x40000000},
                         {3.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0x40000000}};
    // The linear fog states are still set, but at z = 0 they would give no fog at all. The
    // expected colour can therefore only come from the specular alpha: 0x40 / 255 is about 1/4,
    // which leaves 0x40 in green and blue. Alpha 0xFF there would mean no fog.
    device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, tl, sizeof(Vertex));
    EXPECT_LE(ColorDistance(PixelAt(ReadBack(*device), 4, 1, 1), 0xFFFF4040), 2);

    device->SetRenderState(RS_FOGENABLE, 0);
    // The same vertices are drawn again, so only the fog switch differs, and the specular alpha
    // must now have no effect. The quad covers the whole target, so no clear is needed.
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, tl, sizeof(Vertex));
    EXPECT_EQ(PixelAt(ReadBack(*device), 4, 1, 1), 0xFFFFFFFFu);
}

} // namespace pallomir::gfx::test

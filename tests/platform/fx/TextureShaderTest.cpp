/*
 * Evaluates effect functions once per texel and checks what lands in 2D, cube and volume textures.
 * Make builds a device and an effect from kFunctions, Shader asks that effect for one function,
 * and Fill or FillVolume runs it. Results are read by locking the texture, by reading a surface
 * back or by drawing with the filled texture. The last test checks that a fill restores the device
 * state it found.
 */
#include "FullQuad.h"
#include "GfxTestSupport.h"

#include "platform/fx/Effect.h"
#include "platform/fx/TextureShader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

// Texture functions as effects write them for D3DX's texture fills.
const char* const kFunctions = R"(
float4 tint = {0.25, 0.5, 0.75, 1};
float4 position(float2 p : POSITION, float2 size : PSIZE) : COLOR { return float4(p, size.x * 2, 1); }
float4 direction(float3 d : POSITION) : COLOR { return float4(normalize(d) * 0.5 + 0.5, 1); }
float4 slab(float3 p : POSITION, float3 size : PSIZE) : COLOR { return float4(p, size.z); }
float4 clouds(float2 p : POSITION) : COLOR { float n = noise(p * 8) * 0.5 + 0.5; return float4(n, n, n, 1); }
float4 tinted(float2 p : POSITION) : COLOR { return tint; }
texture cubeMap;
samplerCUBE cubeSampler = sampler_state { Texture = <cubeMap>; MinFilter = Point; MagFilter = Point; };
float3 look = {1, 0.3, -0.2};
float4 ps() : COLOR { return texCUBE(cubeSampler, look); }
technique Look { pass P { PixelShader = compile ps_2_0 ps(); CullMode = None; } }
)";

// The effect is made from the device, so it is declared second and destroyed first.
struct Fixture {
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<Effect> effect;
};

// Returns nothing and fills a reference because ASSERT macros need a void function. Callers wrap
// it in ASSERT_NO_FATAL_FAILURE so that a half-built fixture is not used.
void Make(Fixture& f, uint32_t size = 8)
{
    f.device = gfx::test::MakeDevice(size, size);
    ASSERT_TRUE(f.device);
    std::string errors;
    f.effect = Effect::Create(*f.device, kFunctions, errors);
    ASSERT_TRUE(f.effect) << errors;
}

// EXPECT is used because ASSERT cannot return from a function with a result. On failure this
// reports the errors and returns null, so callers assert on the pointer themselves.
std::unique_ptr<TextureShader> Shader(Fixture& f, const char* function)
{
    std::string errors;
    auto shader = f.effect->CreateTextureShader(function, errors);
    EXPECT_TRUE(shader) << errors;
    return shader;
}

// Texel (x, y) of a level or face, 32-bit ARGB.
uint32_t Texel(gfx::Texture& texture, uint32_t face, uint32_t level, uint32_t x, uint32_t y)
{
    gfx::LockedRect locked;
    EXPECT_EQ(texture.LockRect(face, level, &locked, nullptr, gfx::LOCK_READONLY), gfx::S_OK_RESULT);
    uint32_t texel = 0;
    // Rows are pitch bytes apart, which may be more than four times the width, so y is scaled by
    // the pitch. The fixed 4 bytes per texel limit this helper to 32-bit formats.
    std::memcpy(&texel, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
    texture.UnlockRect(face, level);
    return texel;
}

// Shift 24 is alpha, 16 red, 8 green and 0 blue: 0xFF804020 with shift 16 gives 0x80. The shift
// binds before the mask.
int Channel(uint32_t argb, int shift)
{
    return static_cast<int>(argb >> shift & 0xFF);
}

TEST(TextureShader, EveryTexelOfEveryLevelGetsItsCentreAndSize)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(Make(f));
    auto shader = Shader(f, "position");
    ASSERT_TRUE(shader);
    // Two levels, 4 x 4 and 2 x 2, are filled by the single Fill call below.
    auto texture = f.device->CreateTexture(4, 4, 2, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED);
    std::string error;
    ASSERT_TRUE(shader->Fill(*texture, error)) << error;
    // Level 0: texel (x, y) holds ((x + 0.5) / 4, (y + 0.5) / 4), a texel 1/4 wide.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{3u, 1u}, std::pair{2u, 3u}}) {
        const uint32_t texel = Texel(*texture, 0, 0, x, y);
        EXPECT_NEAR(Channel(texel, 16), (x + 0.5) / 4 * 255, 1) << x << "," << y;
        EXPECT_NEAR(Channel(texel, 8), (y + 0.5) / 4 * 255, 1) << x << "," << y;
        // Blue carries the texel size doubled: 1/4 x 2 is 0.5, or 128.
        EXPECT_NEAR(Channel(texel, 0), 128, 1);
    }
    const uint32_t small = Texel(*texture, 0, 1, 1, 0); // level 1 is 2 x 2
    // Texel (1, 0) of the 2 x 2 level has its centre at (0.75, 0.25), which is 191 and 64. A texel
    // is 1/2 wide here, so the doubled size reaches 1 and blue is 255. Sizes left over from level
    // 0 would give 128.
    EXPECT_NEAR(Channel(small, 16), 191, 1);
    EXPECT_NEAR(Channel(small, 8), 64, 1);
    EXPECT_EQ(Channel(small, 0), 255);
}

TEST(TextureShader, CubeFacesAreFilledTheWayTheDeviceSamplesThem)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(Make(f));
    auto shader = Shader(f, "direction");
    ASSERT_TRUE(shader);
    auto cube = f.device->CreateCubeTexture(8, 1, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED);
    std::string error;
    ASSERT_TRUE(shader->Fill(*cube, error)) << error;
    // Sampling the cube in any direction gives back that direction.
    ASSERT_TRUE(f.effect->SetTexture(f.effect->FindParameter("cubeMap"), cube.get()));
    DeviceStateSink sink(*f.device);
    // The largest component selects the face, so these visit +x, -y, +z, -z and -x in turn. The
    // smaller components differ in size and sign, so a mirrored or turned face would show.
    for (const std::array<float, 3>& look : {std::array<float, 3>{1, 0.3f, -0.2f},
                                             {-0.4f, -1, 0.1f},
                                             {0.2f, 0.1f, 1},
                                             {-0.3f, 0.5f, -1},
                                             {-1, -0.2f, 0.6f}}) {
        // The new direction has to be set before BeginPass, which passes the effect's values on to
        // the device through the sink.
        f.effect->SetFloats(f.effect->FindParameter("look"), look.data(), 3);
        f.effect->Begin();
        ASSERT_TRUE(f.effect->BeginPass(0, sink));
        ASSERT_EQ(test::DrawFullQuad(*f.device), gfx::S_OK_RESULT);
        f.effect->EndPass();
        const uint32_t pixel = gfx::test::PixelAt(gfx::test::ReadBack(*f.device), 8, 4, 4);
        const float length = std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
        // Component k sits in the channel at shift 16 - 8k, packed from -1..1 into 0..255. Point
        // sampling picks a texel centre up to 0.125 away on an 8 texel face, about 16 steps of
        // 255, so the tolerance is 24.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Channel(pixel, 16 - 8 * k), (look[k] / length * 0.5 + 0.5) * 255, 24)
                << look[0] << "," << look[1] << "," << look[2] << " component " << k;
    }
}

TEST(TextureShader, VolumesAreFilledSliceBySlice)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(Make(f));
    auto shader = Shader(f, "slab");
    ASSERT_TRUE(shader);
    std::vector<uint32_t> texels;
    std::string error;
    // Volumes come back as a plain array of width x height x depth texels, here 2 x 2 x 4 = 16,
    // instead of going into a texture object.
    ASSERT_TRUE(shader->FillVolume(2, 2, 4, texels, error)) << error;
    ASSERT_EQ(texels.size(), 16u);
    // The index is z x width x height + y x width + x, which is 14 here.
    const uint32_t texel = texels[3 * 4 + 1 * 2 + 0]; // x 0, y 1, z 3
    // The centre is (0.5/2, 1.5/2, 3.5/4) = (0.25, 0.75, 0.875), or 64, 191 and 223.
    EXPECT_NEAR(Channel(texel, 16), 64, 1);
    EXPECT_NEAR(Channel(texel, 8), 191, 1);
    EXPECT_NEAR(Channel(texel, 0), 223, 1);
    EXPECT_NEAR(Channel(texel, 24), 64, 1); // a quarter of the depth
    // An extent of 0 is refused rather than giving an empty result.
    EXPECT_FALSE(shader->FillVolume(0, 2, 2, texels, error));
}

TEST(TextureShader, NoiseParametersAndRenderTargets)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(Make(f));
    auto clouds = Shader(f, "clouds");
    ASSERT_TRUE(clouds);
    auto texture = f.device->CreateTexture(16, 16, 1, 0, gfx::TQFMT_X8R8G8B8, gfx::POOL_MANAGED);
    std::string error;
    ASSERT_TRUE(clouds->Fill(*texture, error)) << error;
    // With p x 8 the samples lie at 0.25, 0.75, 1.25 and so on, never on whole numbers, where
    // gradient noise is zero. One channel is enough, as the function writes n to all three.
    std::set<int> values;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            values.insert(Channel(Texel(*texture, 0, 0, x, y), 16));
    EXPECT_GT(values.size(), 40u); // noise, not one colour

    // Constants are the parameters' values when the shader is made.
    const float red[4] = {1, 0, 0, 1};
    // The source gives tint another default, so a red result shows that the changed value was
    // used.
    f.effect->SetFloats(f.effect->FindParameter("tint"), red, 4);
    auto tinted = Shader(f, "tinted");
    ASSERT_TRUE(tinted);
    auto target =
        f.device->CreateTexture(4, 4, 1, gfx::USAGE_RENDERTARGET, gfx::TQFMT_A8R8G8B8, gfx::POOL_DEFAULT);
    ASSERT_TRUE(tinted->Fill(*target, error)) << error;
    std::vector<uint8_t> pixels;
    // Unlike the managed textures, this render target is read with ReadSurface. PixelAt takes the
    // row width in pixels, here 4.
    ASSERT_EQ(f.device->ReadSurface(target->GetSurfaceLevel(0), gfx::ReadbackFormat::Bgra, &pixels),
              gfx::S_OK_RESULT);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 4, 2, 2), 0xFFFF0000u);

    // A 16-bit format makes Fill return false and explain itself in error, which the caller has to
    // check.
    auto narrow = f.device->CreateTexture(4, 4, 1, 0, gfx::TQFMT_R5G6B5, gfx::POOL_MANAGED);
    EXPECT_FALSE(tinted->Fill(*narrow, error));
    EXPECT_THAT(error, HasSubstr("32-bit ARGB"));
    // An unknown function gives a null shader, and the error names it with the tx_1_0 profile.
    EXPECT_FALSE(f.effect->CreateTextureShader("missing", error));
    EXPECT_THAT(error, HasSubstr("missing (tx_1_0): "));
}

TEST(TextureShader, TheDeviceIsLeftAsItWasFound)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(Make(f));
    gfx::Device& device = *f.device;
    auto shader = Shader(f, "position");
    ASSERT_TRUE(shader);
    // The state below is chosen to differ from what filling a 4 x 4 texture needs, such as an 8 x
    // 8 target and a viewport off the corner, so anything left unrestored shows.
    auto target = device.CreateRenderTarget(8, 8, gfx::TQFMT_A8R8G8B8, gfx::MULTISAMPLE_NONE, 0, false);
    auto buffer = device.CreateVertexBuffer(64, 0, 0, gfx::POOL_MANAGED);
    device.SetRenderTarget(0, target.get());
    device.SetViewport({1, 2, 5, 4, 0.25f, 0.75f});
    device.SetRenderState(gfx::RS_ZENABLE, 1);
    device.SetRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    // Only a vertex format is set and no vertex shader, so finding null afterwards means the fill
    // has unbound its own.
    device.SetFVF(gfx::test::kTlFvf);
    device.SetStreamSource(0, buffer.get(), 16, 32);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight floats fill registers 3 and 4. Checking the last component, read[7], covers the end of
    // the second register.
    device.SetVertexShaderConstantF(3, constants, 2);
    auto texture = device.CreateTexture(4, 4, 1, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED);
    std::string error;
    ASSERT_TRUE(shader->Fill(*texture, error)) << error;

    EXPECT_EQ(device.GetRenderTarget(0), target.get());
    gfx::Viewport viewport;
    device.GetViewport(&viewport);
    EXPECT_EQ(viewport.x, 1u);
    EXPECT_EQ(viewport.height, 4u);
    EXPECT_EQ(viewport.maxZ, 0.75f);
    EXPECT_EQ(device.GetRenderState(gfx::RS_ZENABLE), 1u);
    EXPECT_EQ(device.GetRenderState(gfx::RS_CULLMODE), gfx::CULL_CW);
    EXPECT_EQ(device.GetFVF(), gfx::test::kTlFvf);
    EXPECT_EQ(device.GetVertexShader(), nullptr);
    gfx::VertexBuffer* stream = nullptr;
    uint32_t offset = 0, stride = 0;
    device.GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, buffer.get());
    EXPECT_EQ(stride, 32u);
    float read[8] = {};
    device.GetVertexShaderConstantF(3, read, 2);
    EXPECT_EQ(read[7], 8.0f);
}

} // namespace
} // namespace pallomir::fx

#include "FullQuad.h"
#include "GfxTestSupport.h"

#include "platform/fx/Effect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

const char* const kEffect = R"(
float4x4 WVP : WorldViewProjection;
float4 tint < string UIName = "Tint"; > = float4(1, 1, 0, 1);
texture picture;
sampler2D pictureSampler = sampler_state { Texture = <picture>; MinFilter = Point; MagFilter = Point; };
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VOut vs(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    return o;
}
float4 ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(pictureSampler, uv) * tint; }
float4 psVeil(float2 uv : TEXCOORD0, uniform float alpha) : COLOR { return float4(0, 0, 1, alpha); }
technique Main
{
    pass Draw
    {
        VertexShader = compile vs_2_0 vs();
        PixelShader = compile ps_2_0 ps();
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
    }
    pass Veil
    {
        VertexShader = compile vs_2_0 vs();
        PixelShader = compile ps_2_0 psVeil(0.5);
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
)";

void DrawQuad(gfx::Device& device)
{
    ASSERT_EQ(test::DrawFullQuad(device), gfx::S_OK_RESULT) << device.LastError();
}

TEST(Effect, PassesDrawWithTheirStatesParametersAndTextures)
{
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, kEffect, errors);
    ASSERT_TRUE(effect) << errors;
    ASSERT_EQ(effect->TechniqueCount(), 1);
    EXPECT_EQ(effect->Technique(0).name, "Main");

    const int wvp = effect->FindParameterBySemantic("worldviewprojection");
    ASSERT_GE(wvp, 0);
    EXPECT_TRUE(effect->Parameter(wvp).type.IsMatrix());
    // A D3DX matrix (row-vector convention): x' = 0.5 x + 0.5, the right half of the target.
    const float matrix[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    ASSERT_TRUE(effect->SetFloats(wvp, matrix, 16));
    auto texture = gfx::test::MakeTexture(*device, 1, 1, {0xFF00FFFF});
    ASSERT_TRUE(effect->SetTexture(effect->FindParameter("picture"), texture.get()));
    const int tint = effect->FindParameter("tint");
    float initial[4] = {};
    ASSERT_TRUE(effect->GetFloats(tint, initial, 4));
    EXPECT_EQ(initial[1], 1.0f); // the initialiser, which the shader compiler drops
    EXPECT_EQ(effect->Parameter(tint).annotations.at(0).value, "Tint");

    DeviceStateSink sink(*device);
    device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(effect->Begin(), 2u);
    ASSERT_TRUE(effect->BeginPass(0, sink));
    DrawQuad(*device);
    effect->EndPass();
    auto pixels = gfx::test::ReadBack(*device);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 2, 4), 0xFF000000u);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 5, 4), 0xFF00FF00u); // texel (0, 1, 1) x tint (1, 1, 0)

    // A change between passes reaches the shader at CommitChanges.
    ASSERT_TRUE(effect->BeginPass(0, sink));
    const float white[4] = {1, 1, 1, 1};
    effect->SetFloats(tint, white, 4);
    effect->CommitChanges(sink);
    DrawQuad(*device);
    effect->EndPass();
    EXPECT_EQ(gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 5, 4), 0xFF00FFFFu);

    ASSERT_TRUE(effect->BeginPass(1, sink)); // half-transparent blue over it
    DrawQuad(*device);
    effect->EndPass();
    effect->End();
    const std::uint32_t veiled = gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 5, 4);
    EXPECT_NEAR(static_cast<int>(veiled >> 8 & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(veiled & 0xFF), 255, 1);
    EXPECT_EQ(veiled >> 16 & 0xFF, 0u);
}

TEST(Effect, EveryProblemOfAnEffectIsReported)
{
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string source = kEffect;
    source.replace(source.find("ZEnable = false;"), 16, "Bogus = 1;");
    source.replace(source.find("float4(0, 0, 1, alpha)"), 22, "nope");
    source.replace(source.find("MinFilter = Point"), 17, "MinFilter = Sharp");
    std::string errors;
    EXPECT_FALSE(Effect::Create(*device, source, errors));
    EXPECT_THAT(errors, HasSubstr("technique Main, pass Draw: unknown or unsupported state 'Bogus'"));
    EXPECT_THAT(errors, HasSubstr("technique Main, pass Veil: psVeil (ps_2_0): "));
    EXPECT_THAT(errors, HasSubstr("'nope'"));
    EXPECT_THAT(errors, HasSubstr("sampler pictureSampler: 'Sharp' is no value for MinFilter"));

    source = kEffect;
    source.replace(source.find("psVeil(0.5)"), 11, "psVeil(0.5, 2)");
    EXPECT_FALSE(Effect::Create(*device, source, errors));
    EXPECT_THAT(errors, HasSubstr("'psVeil' takes 1 uniform argument(s), 2 given"));
    EXPECT_FALSE(Effect::Create(*device, "technique T { pass P { ZEnable = ; } }", errors));
    EXPECT_THAT(errors, HasSubstr("line 1: expected a value for ZEnable"));
    EXPECT_FALSE(Effect::Create(*device, "#include \"lights.fxh\"\n", errors));
    EXPECT_THAT(errors, HasSubstr("cannot open include file \"lights.fxh\""));
}

} // namespace
} // namespace pallomir::fx

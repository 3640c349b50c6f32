/*
 * The tests here compile effect source at run time with Effect::Create and then drive the result
 * as a player would: Begin, BeginPass, a draw, EndPass, End. BeginPass hands the states, constants
 * and textures of a pass to a sink. With a DeviceStateSink they reach an 8x8 device, and the test
 * reads pixels back; with a RecordingSink they stay in maps, where single values can be looked up.
 * Each test makes its own device and effect, so nothing but constant source text is shared between
 * them.
 */
#include "FullQuad.h"
#include "GfxTestSupport.h"
#include "RecordingSink.h"

#include "platform/fx/Effect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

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

// A failed ASSERT leaves only the function it stands in, so after a failed draw the calling test
// goes on to its pixel checks. The device's last error is printed with the failure to explain the
// wrong pixels that follow.
void DrawQuad(gfx::Device& device)
{
    ASSERT_EQ(test::DrawFullQuad(device), gfx::S_OK_RESULT) << device.LastError();
}

// Follows one effect through both of its passes on a real device. Each draw lands on the result of
// the one before, so the order matters: pass Draw paints green, a second run of it paints cyan,
// and pass Veil blends over that cyan.
TEST(Effect, PassesDrawWithTheirStatesParametersAndTextures)
{
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, kEffect, errors);
    ASSERT_TRUE(effect) << errors;
    ASSERT_EQ(effect->TechniqueCount(), 1);
    EXPECT_EQ(effect->Technique(0).name, "Main");

    // The semantic is declared as WorldViewProjection and looked up in lower case, so this also
    // holds the lookup to ignoring case. A negative index would mean that it was not found.
    const int wvp = effect->FindParameterBySemantic("worldviewprojection");
    ASSERT_GE(wvp, 0);
    EXPECT_TRUE(effect->Parameter(wvp).type.IsMatrix());
    // A D3DX matrix (row-vector convention): x' = 0.5 x + 0.5, the right half of the target.
    const float matrix[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    // The quad runs from x = -1 to 1. Row-vector multiplication turns -1 into -0.5 + 0.5 = 0 and 1
    // into 0.5 + 0.5 = 1, which on a target 8 pixels wide is columns 4 to 7. Were the matrix
    // transposed on the way to the shader, the offset would land in w and the quad would be
    // distorted instead of moved.
    ASSERT_TRUE(effect->SetFloats(wvp, matrix, 16));
    // Colours are written as alpha, red, green, blue, so this single texel has red 0 and green,
    // blue and alpha at full.
    auto texture = gfx::test::MakeTexture(*device, 1, 1, {0xFF00FFFF});
    ASSERT_TRUE(effect->SetTexture(effect->FindParameter("picture"), texture.get()));
    const int tint = effect->FindParameter("tint");
    float initial[4] = {};
    ASSERT_TRUE(effect->GetFloats(tint, initial, 4));
    EXPECT_EQ(initial[1], 1.0f); // the initialiser, which the shader compiler drops
    EXPECT_EQ(effect->Parameter(tint).annotations.at(0).value, "Tint");

    DeviceStateSink sink(*device);
    // Column 2 lies outside the moved quad and is checked later, so it needs a known colour before
    // anything is drawn.
    device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // No technique was chosen, so Begin works on the one that Create made current. It returns the
    // number of passes, here Draw and Veil.
    ASSERT_EQ(effect->Begin(), 2u);
    ASSERT_TRUE(effect->BeginPass(0, sink));
    DrawQuad(*device);
    effect->EndPass();
    auto pixels = gfx::test::ReadBack(*device);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 2, 4), 0xFF000000u);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 5, 4), 0xFF00FF00u); // texel (0, 1, 1) x tint (1, 1, 0)

    // A change between passes reaches the shader at CommitChanges.
    ASSERT_TRUE(effect->BeginPass(0, sink));
    // The tint is changed after BeginPass has already sent the old one, so without CommitChanges
    // this draw would still come out green. With a white tint the texel passes unchanged, which
    // gives 0xFF00FFFF.
    const float white[4] = {1, 1, 1, 1};
    effect->SetFloats(tint, white, 4);
    effect->CommitChanges(sink);
    DrawQuad(*device);
    effect->EndPass();
    EXPECT_EQ(gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 5, 4), 0xFF00FFFFu);

    // The veil is (0, 0, 1) with alpha 0.5, and the target holds (0, 1, 1). Source alpha blending
    // gives green 0 * 0.5 + 1 * 0.5 = 0.5, about 128, and blue 0.5 + 0.5 = 1, or 255, while red
    // stays 0. The 0.5 comes from the argument in the compile statement, so the green value also
    // proves that the uniform parameter was filled.
    ASSERT_TRUE(effect->BeginPass(1, sink)); // half-transparent blue over it
    DrawQuad(*device);
    effect->EndPass();
    effect->End();
    // The pixel is taken apart by shifts, green from bit 8, blue from bit 0 and red from bit 16.
    // Rounding of one half may go either way, hence the tolerance of 1.
    const std::uint32_t veiled = gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 5, 4);
    EXPECT_NEAR(static_cast<int>(veiled >> 8 & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(veiled & 0xFF), 255, 1);
    EXPECT_EQ(veiled >> 16 & 0xFF, 0u);
}

// Compilation must not stop at its first problem. Three faults are planted in separate places, and
// one Create call has to report them all in the same text, each with its line and the technique
// and pass, or the sampler, that it belongs to.
TEST(Effect, EveryProblemOfAnEffectIsReported)
{
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string source = kEffect;
    source.replace(source.find("ZEnable = false;"), 16, "Bogus = 1;");
    source.replace(source.find("float4(0, 0, 1, alpha)"), 22, "nope");
    source.replace(source.find("MinFilter = Point"), 17, "MinFilter = Sharp");
    std::string errors;
    EffectCompileOptions options;
    options.fileName = "veil.fx";
    EXPECT_FALSE(Effect::Create(*device, source, errors, options)); // its one technique does not work
    EXPECT_THAT(errors,
                HasSubstr("veil.fx:18: technique Main, pass Draw: unknown or unsupported state 'Bogus'"));
    EXPECT_THAT(
        errors,
        HasSubstr("veil.fx:26: technique Main, pass Veil: psVeil (ps_2_0): ERROR: veil.fx:15: 'nope'"));
    // Each shader is judged by the functions it calls: the broken one costs its pass only.
    EXPECT_THAT(errors, ::testing::Not(HasSubstr("pass Draw: ps (ps_2_0)")));
    EXPECT_THAT(errors, HasSubstr("veil.fx:5: sampler pictureSampler: 'Sharp' is no value for MinFilter"));

    source = kEffect;
    // psVeil has two parameters, but only alpha is uniform. The texture coordinate comes from the
    // vertex shader and is not counted, so the message speaks of 1 argument taken and 2 given.
    source.replace(source.find("psVeil(0.5)"), 11, "psVeil(0.5, 2)");
    EXPECT_FALSE(Effect::Create(*device, source, errors));
    EXPECT_THAT(errors, HasSubstr("'psVeil' takes 1 uniform argument(s), 2 given"));
    // A syntax error is found while the effect is being parsed, so the message names the technique
    // but no pass.
    EXPECT_FALSE(Effect::Create(*device, "technique T { pass P { ZEnable = ; } }", errors));
    EXPECT_THAT(errors, HasSubstr("line 1: technique T: expected a value for ZEnable"));
    // No include callback is passed, so even a well-formed include line cannot be resolved and has
    // to fail with a message that names the file.
    EXPECT_FALSE(Effect::Create(*device, "#include \"lights.fxh\"\n", errors));
    EXPECT_THAT(errors, HasSubstr("cannot open include file \"lights.fxh\""));
}

// Techniques that do not work are kept and marked, the way a player picks one that works.
TEST(Effect, TechniquesThatFailAreMarkedInvalidAndTheOthersWork)
{
    const char* source = R"(
float4 green() : COLOR { return float4(0, 1, 0, 1); }
float4 broken() : COLOR { return undefinedThing; }
// glslang dies on this call (an integer parameter given a float); the worker dies, not the player.
float4 scale(float2 uv, uniform int n) { float4 c = 0; c += uv.x * n; return c; }
float4 crashing(float2 uv : TEXCOORD0) : COLOR { return scale(uv, 1.5); }
technique Broken { pass P { PixelShader = compile ps_2_0 broken(); } }
technique Crashing { pass P { PixelShader = compile ps_2_0 crashing(); } }
technique Assembly { pass P { PixelShader = asm { ps_1_1 mov r0, v0 }; } }
technique Works { pass P { PixelShader = compile ps_2_0 green(); CullMode = None; } }
technique AlsoBroken { pass P { PixelShader = compile ps_2_0 green(); ZEnable = Maybe; } }
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    EffectCompileOptions options;
    options.fileName = "mixed.fx";
    auto effect = Effect::Create(*device, source, errors, options);
    // One working technique is enough for Create to succeed. The text in errors is filled all the
    // same, so a non-empty text does not by itself mean failure.
    ASSERT_TRUE(effect) << errors;
    ASSERT_EQ(effect->TechniqueCount(), 5);
    EXPECT_FALSE(effect->ValidateTechnique(0));
    EXPECT_FALSE(effect->ValidateTechnique(1));
    EXPECT_FALSE(effect->ValidateTechnique(2));
    EXPECT_TRUE(effect->ValidateTechnique(3));
    // The shader of this technique is the same one that works in technique 3. The bad value for
    // ZEnable alone makes it invalid.
    EXPECT_FALSE(effect->ValidateTechnique(4));
    EXPECT_EQ(effect->FindNextValidTechnique(), 3);
    // The search starts after the given index. Only technique 4 comes after 3, and it is invalid,
    // so the answer is -1.
    EXPECT_EQ(effect->FindNextValidTechnique(3), -1);
    EXPECT_EQ(effect->CurrentTechnique(), 3); // the first that works
    EXPECT_THAT(errors, HasSubstr("mixed.fx:7: technique Broken, pass P: broken (ps_2_0): "));
    EXPECT_THAT(errors, HasSubstr("mixed.fx:3: 'undefinedThing'"));
    EXPECT_THAT(errors, HasSubstr("mixed.fx:8: technique Crashing, pass P: crashing (ps_2_0): the shader "
                                  "compiler failed on 'crashing' (signal 11)"));
    EXPECT_THAT(errors, HasSubstr("mixed.fx:9: technique Assembly, pass P: shaders in assembly"));
    EXPECT_THAT(errors,
                HasSubstr("mixed.fx:11: technique AlsoBroken, pass P: 'Maybe' is no value for ZEnable"));
    // Each technique keeps its own errors beside the common text, so Broken holds just one
    // although the whole effect has several.
    EXPECT_EQ(effect->Technique(0).errors.size(), 1u);

    // Choosing an invalid technique is allowed, and it is Begin that then reports 0 passes. A
    // caller that loops over the returned count therefore draws nothing and needs no special case.
    effect->SetTechnique(0);
    EXPECT_EQ(effect->Begin(), 0u); // an invalid technique draws nothing
    // Without an argument the search starts from the first technique, so this returns to index 3.
    effect->SetTechnique(effect->FindNextValidTechnique());
    DeviceStateSink sink(*device);
    ASSERT_EQ(effect->Begin(), 1u);
    ASSERT_TRUE(effect->BeginPass(0, sink));
    DrawQuad(*device);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 4, 4), 0xFF00FF00u);
}

// Fixed-function states leave little to see in a pixel, so this pass is played into a
// RecordingSink and its values are compared one by one. The draw is left out, as the sink only
// needs BeginPass.
TEST(Effect, PassesSetTransformsLightsMaterialAndConstants)
{
    // The states take their values in several notations that must all work: a parameter in angle
    // brackets, an expression in round ones, a plain number, a list in braces and a float4
    // constructor. The indices differ from 0 in most places, so that a lost index would show.
    const char* source = R"(
float4x4 World : WORLD = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
row_major float4x4 Rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
float4 lightColour = {1, 0.5, 0.25, 1};
float3 lightDirection = {0, -1, 0};
float power = 12;
bool lit = true;
int cull = 1;
float4 fog = {1, 0, 0, 1};
technique FixedFunction
{
    pass P
    {
        WorldTransform[0] = <World>;
        ViewTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
        LightEnable[1] = <lit>;
        LightType[1] = Directional;
        LightDiffuse[1] = <lightColour>;
        LightDirection[1] = (lightDirection);
        LightRange[1] = 100;
        MaterialDiffuse = float4(0.5, 0.5, 0.5, 1);
        MaterialPower = <power>;
        Lighting = <lit>;
        CullMode = <cull>;
        FogColor = <fog>;
        FogStart = <power>;
        VertexShaderConstant4[8] = <World>;
        VertexShaderConstant4[12] = <Rows>;
        VertexShaderConstant[20] = {1, 2, 3, 4, 5, 6};
        VertexShaderConstantI[2] = {7, 8, 9, 10};
        PixelShaderConstantB[3] = <lit>;
        FVF = 0x142;
    }
}
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, source, errors);
    ASSERT_TRUE(effect) << errors;
    test::RecordingSink sink;
    ASSERT_EQ(effect->Begin(), 1u);
    ASSERT_TRUE(effect->BeginPass(0, sink));
    // Transforms keep the order in which the effect lists them. The last four numbers of World are
    // 5, 6, 7, 1, so row 3, column 1 is 6; in the view matrix the last row is 0, 0, 2, 1, which
    // puts the 2 at column 2.
    EXPECT_EQ(sink.transforms.at(gfx::TS_WORLD).m[3][1], 6.0f);
    EXPECT_EQ(sink.transforms.at(gfx::TS_VIEW).m[3][2], 2.0f);
    // LightType, LightDiffuse, LightDirection and LightRange are separate states in the effect but
    // reach the sink as one light, stored under the index 1. Whether it is switched on is recorded
    // apart from it.
    const gfx::Light& light = sink.lights.at(1);
    EXPECT_EQ(light.type, gfx::LIGHT_DIRECTIONAL);
    EXPECT_EQ(light.diffuse.g, 0.5f);
    EXPECT_EQ(light.direction.y, -1.0f);
    EXPECT_EQ(light.range, 100.0f);
    EXPECT_TRUE(sink.lightsOn.at(1));
    // MaterialDiffuse and MaterialPower must be gathered into a single material. Sent one at a
    // time, they would give two entries here, each lacking the other's value.
    ASSERT_EQ(sink.materials.size(), 1u);
    EXPECT_EQ(sink.materials[0].diffuse.r, 0.5f);
    EXPECT_EQ(sink.materials[0].power, 12.0f);
    EXPECT_EQ(sink.renderStates.at(gfx::RS_LIGHTING), 1u);
    EXPECT_EQ(sink.renderStates.at(gfx::RS_CULLMODE), gfx::CULL_NONE);
    // A colour state is packed from four floats into alpha, red, green and blue bytes, so (1, 0,
    // 0, 1) becomes 0xFFFF0000.
    EXPECT_EQ(sink.renderStates.at(gfx::RS_FOGCOLOR), 0xFFFF0000u);
    // Render states are 32-bit integers, and a float state travels as its bit pattern. Copying the
    // bytes gives 12.0 back, where a cast would convert the number of the pattern itself.
    float fogStart = 0;
    std::memcpy(&fogStart, &sink.renderStates.at(gfx::RS_FOGSTART), 4);
    EXPECT_EQ(fogStart, 12.0f);
    // A matrix goes into registers a column each, unless it is declared row-major.
    EXPECT_EQ(sink.vertexFloats.at(8), (std::vector<float>{1, 0, 0, 5}));
    // Column 3 of World is 0, 0, 0, 1. Register 12 then holds 1, 2, 3, 4, the first row of Rows,
    // because that matrix is declared row_major.
    EXPECT_EQ(sink.vertexFloats.at(11), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(sink.vertexFloats.at(12), (std::vector<float>{1, 2, 3, 4}));
    // Six floats starting at register 20 fill it with 1 to 4 and leave 5 and 6 for register 21,
    // whose last two components are set to zero.
    EXPECT_EQ(sink.vertexFloats.at(21), (std::vector<float>{5, 6, 0, 0}));
    EXPECT_EQ(sink.vertexInts.at(2), (std::vector<std::int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(sink.pixelFlags.at(3)[0], 1);
    EXPECT_EQ(sink.fvf, 0x142u);

    // Values that come from parameters are read when the pass begins.
    effect->SetInt(effect->FindParameter("cull"), gfx::CULL_CW);
    effect->SetBool(effect->FindParameter("lit"), false);
    // Beginning the pass again on the same sink overwrites the recorded values. Had Create fixed
    // the values of <cull> and <lit>, the old ones would appear here again.
    ASSERT_TRUE(effect->BeginPass(0, sink));
    EXPECT_EQ(sink.renderStates.at(gfx::RS_CULLMODE), gfx::CULL_CW);
    EXPECT_FALSE(sink.lightsOn.at(1));
}

// The pass names its shader as an element of an array, so which shader is drawn can change between
// draws without another technique or another compilation.
TEST(Effect, AnArrayOfShadersIsIndexedByAParameter)
{
    // The three elements compile the same function with a different uniform colour. They must
    // remain three separate programs, which the colours red, green and blue tell apart.
    const char* source = R"(
int choice = 0;
float4 shade(uniform float3 colour) : COLOR { return float4(colour, 1); }
PixelShader shaders[3] = { compile ps_2_0 shade(float3(1, 0, 0)), compile ps_2_0 shade(float3(0, 1, 0)),
                           compile ps_2_0 shade(float3(0, 0, 1)) };
technique T { pass P { PixelShader = (shaders[choice]); CullMode = None; } }
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, source, errors);
    ASSERT_TRUE(effect) << errors;
    DeviceStateSink sink(*device);
    // The index 7 lies beyond the three shaders and must give the last one, blue, as 2 does. Going
    // back to 1 afterwards shows that the out-of-range value leaves nothing behind.
    for (const auto& [choice, expected] : {std::pair{0, 0xFFFF0000u}, std::pair{2, 0xFF0000FFu},
                                           std::pair{7, 0xFF0000FFu}, std::pair{1, 0xFF00FF00u}}) {
        // The parameter is set before the pass begins, since that is when its value selects the
        // shader.
        effect->SetInt(effect->FindParameter("choice"), choice);
        effect->Begin();
        ASSERT_TRUE(effect->BeginPass(0, sink));
        DrawQuad(*device);
        effect->EndPass();
        EXPECT_EQ(gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 4, 4), expected) << choice;
    }
}

// Effect files as authors wrote them: included files saved on Windows, macros that make
// declarations and name profiles, samplers bound by register, Direct3D 10 techniques beside
// the Direct3D 9 one, code that writes a parameter, HLSL the old compiler let pass.
TEST(Effect, FilesAsAuthorsWroteThemLoadAndDraw)
{
    // The file is kept in memory with Windows line ends, which must not end up inside the macros.
    // TEXTURE_PARAM(picture) declares both a texture named picture and a sampler named
    // pictureSampler, bound to register s1. The source includes the file twice, so the guard has
    // to empty the second copy.
    const std::map<std::string, std::string> files = {
        {"common.fxh", "#ifndef COMMON\r\n#define COMMON\r\n#define PS_PROFILE ps_2_b\r\n"
                       "#define TEXTURE_PARAM(name) texture name; sampler name##Sampler : register(s1) "
                       "{ Texture = <name>; MinFilter = Point; MagFilter = Point; }\r\n#endif\r\n"}};
    // The numbers are chosen to cancel out: gain 0.5 doubled is 1, the vector (1, 0, 0, 0) picks
    // the first matrix row, which is the texel's colour followed by 0, and w[3] is the tint's
    // alpha of 1. The drawn colour therefore equals the texel.
    const char* source = R"(#include "common.fxh"
#include "common.fxh"
TEXTURE_PARAM(picture);
float gain = 0.5;
float4 tint = {1, 1, 1, 1};
Texture2D modern;
SamplerState modernSampler { Filter = MIN_MAG_MIP_POINT; };
float4 psModern(float2 uv : TEXCOORD0) : SV_Target { return modern.Sample(modernSampler, uv); }
float4 ps(float2 uv : TEXCOORD0) : COLOR
{
    gain *= 2;                       // a write to a parameter: a private copy
    float4 c; float a;
    float4(c.rgb, a) = tex2D(pictureSampler, uv) * gain;
    float w[4] = (float[4])tint;
    float4x4 m = { c.rgb, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    return mul(float4(1, 0, 0, 0), m) * w[3];
}
technique10 Modern { pass P { SetPixelShader(CompileShader(ps_4_0, psModern())); } }
technique Classic { pass P { PixelShader = compile PS_PROFILE ps(); CullMode = None; } }
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    EffectCompileOptions options;
    options.fileName = "authored.fx";
    // The callback returns false for an unknown name, which makes the include an error, and
    // otherwise fills in the bytes of the file. It holds files by reference, so that map must
    // outlive the compilation.
    options.include = [&](const std::string& name, std::string& bytes) {
        const auto found = files.find(name);
        if (found == files.end()) return false;
        bytes = found->second;
        return true;
    };
    std::string errors;
    auto effect = Effect::Create(*device, source, errors, options);
    ASSERT_TRUE(effect) << errors;
    // Success alone is not enough: the Direct3D 10 technique must be passed over without any
    // message. It is not counted either, which leaves Classic as technique 0.
    EXPECT_TRUE(errors.empty()) << errors;
    ASSERT_EQ(effect->TechniqueCount(), 1);
    // The three colour channels differ, so a swapped channel or a wrong matrix row could not pass
    // unnoticed.
    auto texture = gfx::test::MakeTexture(*device, 1, 1, {0xFF804020});
    ASSERT_TRUE(effect->SetTexture(effect->FindParameter("picture"), texture.get()));
    DeviceStateSink sink(*device);
    effect->Begin();
    ASSERT_TRUE(effect->BeginPass(0, sink));
    DrawQuad(*device);
    effect->EndPass();
    // The texel (0x80, 0x40, 0x20) times the doubled gain, through the matrix's first row.
    const std::uint32_t pixel = gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 4, 4);
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0x80, 1);
    EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 0x40, 1);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x20, 1);
    float gain = 0;
    effect->GetFloat(effect->FindParameter("gain"), gain);
    EXPECT_EQ(gain, 0.5f); // the parameter itself is left alone
}

// Runs both kinds of shader model 1 pixel program, ps_1_1 and ps_1_4, behind a vs_1_1 vertex
// shader. The vertex shader writes a colour that the pixel shader combines with a white texel.
TEST(Effect, ShaderModelOneEffectsDraw)
{
    const char* source = R"(
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
texture tex;
sampler2D s = sampler_state { Texture = <tex>; };
struct VOut { float4 pos : POSITION; float4 diffuse : COLOR0; float2 uv : TEXCOORD0; };
VOut vs(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WorldViewProj);
    o.diffuse = float4(1, 0.5, 2, 1); // stays within 0..1 on its way to the pixel shader
    o.uv = uv;
    return o;
}
float4 ps11(float4 diffuse : COLOR0, float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) * diffuse; }
float4 ps14(float4 diffuse : COLOR0, float2 uv : TEXCOORD0) : COLOR { return diffuse * 0.5 + tex2D(s, uv) * 0.5; }
technique T11 { pass P { VertexShader = compile vs_1_1 vs(); PixelShader = compile ps_1_1 ps11(); CullMode = None; } }
technique T14 { pass P { VertexShader = compile vs_1_1 vs(); PixelShader = compile ps_1_4 ps14(); CullMode = None; } }
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, source, errors);
    ASSERT_TRUE(effect) << errors;
    // A default Matrix serves as the identity, so the quad covers the whole target. The parameter
    // is found by its semantic, whose spelling differs from the declaration in case only.
    const gfx::Matrix identity;
    effect->SetMatrix(effect->FindParameterBySemantic("WorldViewProjection"), identity);
    auto white = gfx::test::MakeTexture(*device, 1, 1, {0xFFFFFFFF});
    effect->SetTexture(effect->FindParameter("tex"), white.get());
    DeviceStateSink sink(*device);
    // The colour arrives as (1, 0.5, 1). T11 multiplies it by white, which gives green 0.5, or
    // 0x80. T14 averages it with white, which gives green 0.25 + 0.5 = 0.75, about 0xC0. The small
    // distance allowed below covers rounding.
    for (const auto& [technique, expected] : {std::pair{0, 0xFFFF80FFu}, std::pair{1, 0xFFFFC0FFu}}) {
        effect->SetTechnique(technique);
        effect->Begin();
        ASSERT_TRUE(effect->BeginPass(0, sink));
        DrawQuad(*device);
        effect->EndPass();
        const std::uint32_t pixel = gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 4, 4);
        EXPECT_LE(gfx::test::ColorDistance(pixel, expected), 2) << std::hex << pixel;
    }
}

// A texture read in the vertex shader needs a sampler slot of its own, apart from those of the
// pixel shader. The test checks first that the texture is sent to such a slot, then that the
// shader really reads it there.
TEST(Effect, VertexShadersSampleThroughTheVertexSamplers)
{
    const char* source = R"(
texture heightMap;
sampler2D heightSampler = sampler_state { Texture = <heightMap>; MinFilter = Point; MagFilter = Point; };
float4 vs(float4 p : POSITION, float2 uv : TEXCOORD0) : POSITION
{
    return p + float4(tex2Dlod(heightSampler, float4(uv, 0, 0)).r, 0, 0, 0);
}
float4 ps() : COLOR { return float4(0, 1, 0, 1); }
technique T { pass P { VertexShader = compile vs_3_0 vs(); PixelShader = compile ps_3_0 ps(); CullMode = None; } }
)";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, source, errors);
    ASSERT_TRUE(effect) << errors;
    // Red 0x80 is about 0.5, and the shader adds it to x in clip space. The left edge moves from
    // -1 to about -0.5, which is pixel column 2 of 8, so column 1 keeps the clear colour and
    // column 3 is green.
    auto shift = gfx::test::MakeTexture(*device, 1, 1, {0xFF800000}); // half of the target to the right
    effect->SetTexture(effect->FindParameter("heightMap"), shift.get());
    // The same pass can be played into different sinks. This first run only records and leaves the
    // device as it was; the second one, with a DeviceStateSink, sets up the real draw.
    test::RecordingSink recorded;
    effect->Begin();
    ASSERT_TRUE(effect->BeginPass(0, recorded));
    // The sampler is the shader's first, so it takes the slot at kVertexSamplerBase itself. Its
    // filter state must follow it to the same slot.
    EXPECT_EQ(recorded.textures.at(gfx::kVertexSamplerBase), shift.get());
    EXPECT_EQ(recorded.samplerStates.at({gfx::kVertexSamplerBase, gfx::SAMP_MINFILTER}), gfx::TEXF_POINT);
    DeviceStateSink sink(*device);
    device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(effect->BeginPass(0, sink));
    DrawQuad(*device);
    effect->EndPass();
    const auto pixels = gfx::test::ReadBack(*device);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 1, 4), 0xFF000000u);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 3, 4), 0xFF00FF00u);
}

// Covers reading and writing parameters without any drawing, both through typed calls and as raw
// bytes. Both ways must work on the same stored value.
TEST(Effect, ParametersKeepTheirValuesAsD3DXKeepsThem)
{
    const char* source =
        "bool flag = true; int count = 3; float3 colour = {0.5, 1, 2}; string name = \"sky\";\n"
        "texture t; float4 ps() : COLOR { return colour.xyzz * count * flag; }\n"
        "technique T { pass P { PixelShader = compile ps_2_0 ps(); } }";
    auto device = gfx::test::MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::string errors;
    auto effect = Effect::Create(*device, source, errors);
    ASSERT_TRUE(effect) << errors;
    const int flag = effect->FindParameter("flag"), count = effect->FindParameter("count");
    const int colour = effect->FindParameter("colour"), name = effect->FindParameter("name");
    // A bool takes 4 bytes, as in HLSL, and not the size of a C++ bool. A float3 takes 3 * 4 = 12
    // bytes, and a texture has no value bytes at all.
    EXPECT_EQ(effect->ValueSize(flag), 4u);
    EXPECT_EQ(effect->ValueSize(colour), 12u);
    EXPECT_EQ(effect->ValueSize(effect->FindParameter("t")), 0u);
    std::int32_t integer = 0;
    ASSERT_TRUE(effect->GetValue(count, &integer, 4));
    EXPECT_EQ(integer, 3);
    // The number is written as raw bytes and read back as an int, which shows that SetValue stores
    // it in the parameter's own type.
    integer = 7;
    ASSERT_TRUE(effect->SetValue(count, &integer, 4));
    int read = 0;
    EXPECT_TRUE(effect->GetInt(count, read));
    EXPECT_EQ(read, 7);
    float floats[3] = {};
    ASSERT_TRUE(effect->GetValue(colour, floats, 12));
    EXPECT_EQ(floats[2], 2.0f);
    // The 8 bytes would cover only two of the three floats. A size that does not match is refused
    // rather than written in part.
    EXPECT_FALSE(effect->SetValue(colour, floats, 8)); // the size must be the parameter's
    std::string text;
    EXPECT_TRUE(effect->GetString(name, text));
    EXPECT_EQ(text, "sky");
    EXPECT_TRUE(effect->SetString(name, "sea"));
    // Strings can be set on string parameters only; a float3 refuses one through the return value.
    EXPECT_FALSE(effect->SetString(colour, "x"));
    bool on = false;
    EXPECT_TRUE(effect->GetBool(flag, on));
    EXPECT_TRUE(on);
    EXPECT_EQ(effect->FindTechnique("T"), 0);
}

} // namespace
} // namespace pallomir::fx

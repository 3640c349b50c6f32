/*
 * These tests rewrite HLSL that glslang refuses into HLSL that it compiles, and check both the
 * rewritten text and the compilation. The code goes through ParseEffectSource, which separates the
 * shader code from the parameters, then MendHlsl, then ComposeHlsl, which joins the mended body
 * with its preamble. Mending must not move any line, or compiler messages would point to the wrong
 * place, and it must leave code that needs no help untouched.
 */
#include "platform/fx/HlslMends.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/HlslCompiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

struct Mended {
    std::string body;
    std::string text; // what the compiler gets
};

// Runs the whole path from effect text to compiler input. The line count is compared on every
// call, so each test that uses this helper also guards the line numbers. A parse error is reported
// but does not stop the function.
Mended Mend(const std::string& effect)
{
    EffectSource source;
    std::string error;
    EXPECT_TRUE(ParseEffectSource(effect, source, error)) << error;
    const MendedHlsl mended = MendHlsl(source.hlsl, source.parameters);
    EXPECT_EQ(std::count(mended.body.begin(), mended.body.end(), '\n'),
              std::count(source.hlsl.begin(), source.hlsl.end(), '\n'))
        << "the lines must stay where they were";
    return {mended.body, ComposeHlsl(mended, "")};
}

// Each case is HLSL that Direct3D 9 compiled and glslang refuses as written; mended, it
// compiles.
TEST(HlslMends, WhatDirect3D9AcceptedCompiles)
{
    // In the last case, shader code writes to gain, which is a parameter and so cannot be changed
    // there. The write goes to a static copy, pm_w_gain, that starts from the parameter's value.
    const struct {
        const char* what;
        const char* source;
        const char* rewritten; // a part of the mended code
    } cases[] = {
        {"vector cast to an array",
         "float4 ps(float4 v : TEXCOORD0) : COLOR {\n float a[4] = (float[4])v;\n return a[1] + a[3]; }",
         "pm_to_array_float4(v)"},
        {"array initialised from a vector",
         "float4 ps(float4 v : TEXCOORD0) : COLOR {\n float a[3] = v.xyz;\n float b[3] = a;\n return b[2]; }",
         "float a[3] = pm_to_array_float3(v.xyz);"},
        {"matrix from a mixed list",
         "float3x3 R;\nfloat4 ps(float4 v : TEXCOORD0) : COLOR {\n"
         " float4x4 m = { R[0], 0, R[1], 0,\n R[2], 0, float4(0, 0, 0, 1) };\n return mul(v, m); }",
         "float4x4 m = float4x4( R[0], 0, R[1], 0,"},
        {"global matrix from a mixed list",
         "static const float3 axis = float3(1, 0, 0);\nstatic float3x3 basis = { axis, 0, 1, 0, 0, 0, 1 };\n"
         "float4 ps(float3 v : TEXCOORD0) : COLOR { return float4(mul(v, basis), 1); }",
         "basis = float3x3( axis"},
        {"constructor on the left",
         "float4 ps(float4 v : TEXCOORD0) : COLOR {\n float4 a = 0; float b;\n float4(a.xyz, b) = v * 2;\n"
         " return a + b; }",
         "pm_unpack_float4((v * 2), a.xyz, b);"},
        {"wider vector for an out parameter",
         "void light(float3 n, out float3 colour, inout float2 uv) { colour = n; uv *= 2; }\n"
         "float4 ps(float4 v : TEXCOORD0) : COLOR {\n float4 c = 0; float4 t = v;\n light(v.xyz, c, t);\n"
         " return c + t; }",
         "void light(float3 n, out float4 colour, inout float2 uv)"},
        {"a parameter written by shader code",
         "float4 tint;\nfloat gain = 2;\nvoid boost() { gain *= 2; }\n"
         "float4 ps(float4 v : TEXCOORD0) : COLOR {\n tint.a = 1; boost(); gain++;\n return v * tint * gain; "
         "}",
         "static float pm_w_gain = gain;"},
    };
    // Each case is checked three ways: the expected rewrite is present, the untouched code fails
    // to compile, and the mended code compiles. The middle check would reveal a mend that the
    // compiler no longer needs.
    for (const auto& c : cases) {
        const Mended mended = Mend(c.source);
        EXPECT_THAT(mended.body, HasSubstr(c.rewritten)) << c.what << "\n" << mended.body;
        EffectSource plain;
        std::string error;
        // The result needs no check, because Mend has already parsed the same text and reported
        // any failure.
        ParseEffectSource(c.source, plain, error);
        EXPECT_FALSE(CompileHlsl(plain.hlsl, "ps", "ps_2_0").ok) << c.what << ": no mend needed";
        const HlslCompileResult compiled = CompileHlsl(mended.text, "ps", "ps_2_0");
        EXPECT_TRUE(compiled.ok) << c.what << ": " << compiled.errors << "\n" << mended.text;
    }
}

// The three calls pass a float3, a float2 and a single float, so pm_noise must accept each of
// these widths.
TEST(HlslMends, NoiseIsOurOwn)
{
    // glslang dies on noise(); the rewritten call never reaches it.
    const Mended mended =
        Mend("float4 tx(float3 p : POSITION) : COLOR { return noise(p * 4) + noise(p.xy) + noise(1.5); }");
    EXPECT_THAT(mended.body, HasSubstr("pm_noise(p * 4) + pm_noise(p.xy) + pm_noise(1.5)"));
    const HlslCompileResult compiled = CompileHlsl(mended.text, "tx", "ps_3_0");
    EXPECT_TRUE(compiled.ok) << compiled.errors;
    // An effect's own function called noise is left alone.
    EXPECT_THAT(Mend("float noise(float x) { return x; }\nfloat4 f() : COLOR { return noise(2); }").body,
                HasSubstr("return noise(2)"));
}

TEST(HlslMends, MessagesStillNameTheLinesOfTheEffect)
{
    const Mended mended = Mend("float4 tint;\nfloat4 ps(float4 v : TEXCOORD0) : COLOR {\n"
                               " float4(tint.xy, v.zw) = v;\n float a[2] = (float[2])v.xy;\n"
                               " return undefinedThing; }");
    const HlslCompileResult compiled = CompileHlsl(mended.text, "ps", "ps_2_0");
    EXPECT_FALSE(compiled.ok);
    EXPECT_THAT(compiled.errors, HasSubstr("effect:5: 'undefinedThing'"));
}

// The source is full of near misses: a struct member called tint, a write to a local copy of k,
// comparisons that contain an equals sign, and a matrix in nested braces. None of them may be
// taken for something to mend.
TEST(HlslMends, SoundCodeIsLeftAsItIs)
{
    const char* source = "float4 k;\nstruct S { float4 tint; };\n"
                         "float4 ps(float4 v : TEXCOORD0, out float4 o : COLOR1) : COLOR {\n"
                         " S s; s.tint = k; float4 local = k; local.x = 2; o = v;\n"
                         " if (k.x == 1 || k.y <= 2 || k.z != 0) local += 1;\n"
                         " float4x4 m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};\n"
                         " return mul(local, m) * s.tint; }";
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(source, effect, error));
    const MendedHlsl mended = MendHlsl(effect.hlsl, effect.parameters);
    // The body must match character for character. With an empty preamble, composing must add
    // nothing either, so the compiler gets the effect's own code.
    EXPECT_EQ(mended.body, effect.hlsl);
    EXPECT_TRUE(mended.preamble.empty());
    EXPECT_EQ(ComposeHlsl(mended, ""), effect.hlsl);
}

} // namespace
} // namespace pallomir::fx

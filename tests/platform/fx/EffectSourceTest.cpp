/*
 * Tests the parser that splits an effect file into parameters, techniques and plain HLSL.
 * ParseEffectSource fills one EffectSource: parameters with annotations and sampler states,
 * techniques with passes and shader assignments, and the remaining shader text, which some tests
 * hand on to CompileHlsl. Errors come in two kinds. Broken structure makes the parse fail with a
 * line number, while a technique with an unusable shader reference is kept with its own error and
 * the parse still succeeds.
 */
#include "platform/fx/EffectSource.h"
#include "platform/fx/HlslCompiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

const char* const kEffect = R"(// A material in the style of the time.
shared float4x4 WVP : WorldViewProjection;
float shininess < string UIWidget = "slider"; float UIMin = 1; float UIMax = 128; > = 32.0;
float3 lightPos[2] : POSITION = {{0, 10, 0}, {5, 5, 5}};
static const float ambient = 0.2;
texture colorTexture : DIFFUSE < string UIName = "Diffuse Texture"; string ResourceName = "default_color.dds"; >;
sampler2D colorTextureSampler = sampler_state
{
    Texture = <colorTexture>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Wrap;
};
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VOut vsMain(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    return o;
}
float4 psMain(float2 uv : TEXCOORD0, uniform float boost) : COLOR
{
    return tex2D(colorTextureSampler, uv) * (ambient + boost) * shininess / lightPos[1].x;
}
VertexShader sharedVS = compile vs_2_0 vsMain();
technique Diffuse < string Description = "plain"; >
{
    pass P0
    {
        VertexShader = (sharedVS);
        PixelShader = compile ps_2_0 psMain(1.5);
        ZEnable = true;
        AlphaBlendEnable = false;
        ColorOp[0] = Modulate;
        Texture[0] = <colorTexture>;
    }
}
Technique Alpha { pass { VertexShader = compile vs_1_1 vsMain(); PixelShader = NULL; } }
)";

const EffectParameter* Find(const EffectSource& effect, const std::string& name)
{
    for (const EffectParameter& p : effect.parameters)
        if (p.name == name) return &p;
    // The pointer leads into effect.parameters, so it is valid only until that effect is parsed
    // again or destroyed. Callers here use it without a null check, so a missing parameter would
    // crash the test instead of failing it.
    return nullptr;
}

TEST(EffectSource, ParametersAnnotationsAndSamplerStates)
{
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(kEffect, effect, error)) << error;
    std::vector<std::string> names;
    for (const EffectParameter& p : effect.parameters)
        names.push_back(p.name);
    // Parameters keep the order of the source. ambient is absent because a static const cannot be
    // set from outside the shader.
    EXPECT_THAT(
        names, ::testing::ElementsAre("WVP", "shininess", "lightPos", "colorTexture", "colorTextureSampler"));

    const EffectParameter* wvp = Find(effect, "WVP");
    EXPECT_TRUE(wvp->shared);
    EXPECT_EQ(wvp->semantic, "WorldViewProjection");
    const EffectParameter* shininess = Find(effect, "shininess");
    ASSERT_EQ(shininess->annotations.size(), 3u);
    // String values lose their quotes, while numbers stay text exactly as written: "128" here and
    // "32.0" for the initializer.
    EXPECT_EQ(shininess->annotations[0].value, "slider");
    EXPECT_EQ(shininess->annotations[2].type, "float");
    EXPECT_EQ(shininess->annotations[2].value, "128");
    EXPECT_EQ(shininess->initializer, "32.0");
    const EffectParameter* lights = Find(effect, "lightPos");
    EXPECT_EQ(lights->arraySize, "2");
    EXPECT_EQ(lights->initializer, "{{0, 10, 0}, {5, 5, 5}}");
    const EffectParameter* texture = Find(effect, "colorTexture");
    EXPECT_TRUE(texture->IsTexture());
    EXPECT_EQ(texture->annotations[1].value, "default_color.dds");
    const EffectParameter* sampler = Find(effect, "colorTextureSampler");
    EXPECT_TRUE(sampler->IsSampler());
    // One entry per assignment in the block: Texture, MinFilter, MagFilter and AddressU. The angle
    // brackets around the texture name are not part of the value.
    ASSERT_EQ(sampler->samplerStates.size(), 4u);
    EXPECT_EQ(sampler->samplerStates[0].name, "Texture");
    EXPECT_EQ(sampler->samplerStates[0].value, "colorTexture");
    EXPECT_EQ(sampler->samplerStates[3].value, "Wrap");
}

TEST(EffectSource, TechniquesPassesStatesAndShaders)
{
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(kEffect, effect, error)) << error;
    ASSERT_EQ(effect.techniques.size(), 2u);
    const EffectTechnique& diffuse = effect.techniques[0];
    EXPECT_EQ(diffuse.name, "Diffuse");
    EXPECT_EQ(diffuse.annotations[0].value, "plain");
    ASSERT_EQ(diffuse.passes.size(), 1u);
    const EffectPass& pass = diffuse.passes[0];
    EXPECT_EQ(pass.name, "P0");
    EXPECT_EQ(pass.vertexShader.Single().profile, "vs_2_0"); // through the shader variable
    EXPECT_EQ(pass.vertexShader.Single().entryPoint, "vsMain");
    EXPECT_EQ(pass.pixelShader.Single().entryPoint, "psMain");
    EXPECT_EQ(pass.pixelShader.Single().arguments, "1.5");
    // P0 has six assignments. The two shaders go to vertexShader and pixelShader, which leaves
    // ZEnable, AlphaBlendEnable, ColorOp and Texture, so ColorOp[0] is at position 2 with its
    // index held apart from the name.
    ASSERT_EQ(pass.states.size(), 4u);
    EXPECT_EQ(pass.states[2].name, "ColorOp");
    EXPECT_EQ(pass.states[2].index, 0);
    EXPECT_EQ(pass.states[3].value, "colorTexture");
    // This technique is written with a capital T and its pass has no name, and both are accepted.
    const EffectPass& alpha = effect.techniques[1].passes.at(0);
    EXPECT_EQ(alpha.vertexShader.Single().profile, "vs_1_1");
    // NULL counts as an assignment: Single() has an entry to return, and that entry reports itself
    // as null.
    EXPECT_TRUE(alpha.pixelShader.Single().IsNull());
}

TEST(EffectSource, ShaderSourceKeepsItsLinesAndCompiles)
{
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(kEffect, effect, error)) << error;
    const std::string& hlsl = effect.hlsl;
    // Effect syntax is overwritten in place instead of being cut out. Equal length and equal
    // newline counts keep each line of the HLSL on its line in the effect file, which the compiler
    // message below depends on.
    EXPECT_EQ(hlsl.size(), std::string(kEffect).size());
    EXPECT_EQ(std::count(hlsl.begin(), hlsl.end(), '\n'), std::count(kEffect, kEffect + hlsl.size(), '\n'));
    // The search is case-sensitive, hence both spellings of technique. "shared" also matches
    // sharedVS, so the shader variable has to be gone along with the keyword.
    for (const char* gone :
         {"technique", "Technique", "sampler_state", "texture colorTexture", "shared", "compile"})
        EXPECT_THAT(hlsl, ::testing::Not(HasSubstr(gone))) << gone;
    const HlslCompileResult vs = CompileHlsl(hlsl, "vsMain", "vs_2_0");
    EXPECT_TRUE(vs.ok) << vs.errors;

    // A message of the compiler names the line of the effect file.
    std::string broken = kEffect;
    broken.replace(broken.find("o.uv = uv;"), 10, "o.uv = nope;");
    ASSERT_TRUE(ParseEffectSource(broken, effect, error)) << error;
    const HlslCompileResult failed = CompileHlsl(effect.hlsl, "vsMain", "vs_2_0");
    EXPECT_FALSE(failed.ok);
    EXPECT_THAT(failed.errors, HasSubstr(":18: 'nope'"));
}

TEST(EffectSource, StructureErrorsNameTheirLine)
{
    // In the first case the only closing brace ends the pass, so the text runs out where the
    // technique still needs another pass or its own brace.
    const std::pair<const char*, const char*> cases[] = {
        {"float4 a;\ntechnique T { pass P { ZEnable = true; }\n", "line 2: expected 'pass'"},
        {"float4 a : ;", "line 1: expected a semantic"},
        {"/* open", "line 1: comment is not closed"},
        {"float x < string s = \"open; > ;", "line 1: string is not closed"},
        {"sampler2D s = sampler_state { Texture = <t> };", "line 1: expected ';'"},
    };
    for (const auto& [source, expected] : cases) {
        EffectSource effect;
        std::string error;
        EXPECT_FALSE(ParseEffectSource(source, effect, error)) << source;
        EXPECT_THAT(error, HasSubstr(expected)) << source;
    }
    // With a map, the place is the author's file and line.
    EffectSourceMap map;
    map.AddFile("water.fx");
    map.AddLine(0, 7);
    map.AddLine(0, 9);
    EffectSource effect;
    std::string error;
    EXPECT_FALSE(ParseEffectSource("float4 a;\nfloat4 b : ;", effect, error, &map));
    EXPECT_EQ(error, "water.fx:9: expected a semantic");
}

TEST(EffectSource, TechniquesThatCannotBeReadAreKeptWithTheirReason)
{
    const char* source = R"(float4 ps() : COLOR { return 1; }
technique Broken {
    pass P { PixelShader = (missing); }
}
technique Assembly { pass P { VertexShader = asm { vs_1_1 mov oPos, v0 }; PixelShader = compile ps_2_0 ps(); } }
technique Fine { pass P { PixelShader = compile ps_2_0 ps(); } }
)";
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(source, effect, error)) << error;
    ASSERT_EQ(effect.techniques.size(), 3u);
    // One unknown shader does not fail the parse. The technique stays in the list with the reason
    // and its line but without passes, and the techniques after it are read as usual.
    EXPECT_EQ(effect.techniques[0].error, "unknown shader 'missing'");
    EXPECT_EQ(effect.techniques[0].errorLine, 3u);
    EXPECT_TRUE(effect.techniques[0].passes.empty());
    EXPECT_TRUE(effect.techniques[1].error.empty());
    // An assembly shader is no error either; the assignment is only marked as assembly.
    EXPECT_TRUE(effect.techniques[1].passes[0].vertexShader.Single().assembly);
    EXPECT_EQ(effect.techniques[2].passes[0].pixelShader.Single().entryPoint, "ps");
    EXPECT_THAT(effect.hlsl, ::testing::Not(HasSubstr("technique")));
}

TEST(EffectSource, ArraysOfShadersAreIndexedByNumbersOrParameters)
{
    const char* source = R"(int lights = 1;
float4 vs(float4 p : POSITION, uniform int n) : POSITION { return p * n; }
VertexShader vsArray[3] = { compile vs_2_0 vs(1), compile vs_2_0 vs(2), compile vs_2_0 vs(3) };
technique ByParameter { pass P { VertexShader = (vsArray[lights]); } }
technique ByNumber { pass P { VertexShader = vsArray[2]; } }
)";
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(source, effect, error)) << error;
    // The value of lights is not fixed at parse time, so all three shaders are kept as choices
    // along with the name that selects among them. This reference and the next one point into
    // effect and must be read before it is parsed again below.
    const EffectShaderAssignment& chosen = effect.techniques[0].passes[0].vertexShader;
    ASSERT_EQ(chosen.choices.size(), 3u);
    EXPECT_EQ(chosen.index, "lights");
    EXPECT_EQ(chosen.choices[1].arguments, "2");
    const EffectShaderAssignment& fixed = effect.techniques[1].passes[0].vertexShader;
    // A literal index is settled at once. Counting from 0, vsArray[2] is the third element, vs(3),
    // so one choice remains and no index name.
    ASSERT_EQ(fixed.choices.size(), 1u);
    EXPECT_TRUE(fixed.index.empty());
    EXPECT_EQ(fixed.Single().arguments, "3");
    // The array has elements 0 to 2. An index of 3 is recorded as that technique's error, and the
    // parse itself returns true.
    ASSERT_TRUE(ParseEffectSource(std::string(source) + "technique T { pass { VertexShader = vsArray[3]; } }",
                                  effect, error));
    EXPECT_TRUE(effect.techniques.back().error.find("shader array vsArray has no element 3") !=
                std::string::npos);
}

TEST(EffectSource, Direct3D10PartsArePassedOver)
{
    const char* source = R"(texture2D diffuse;
Texture2D modern;
sampler S : register(s1) { Texture = <diffuse>; MinFilter = Linear; };
SamplerState linearSampler { Filter = MIN_MAG_MIP_LINEAR; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
cbuffer PerFrame { float4x4 View; };
float4 ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv); }
float4 ps10(float2 uv : TEXCOORD0) : SV_Target { return modern.Sample(linearSampler, uv); }
technique10 Modern { pass P { SetPixelShader(CompileShader(ps_4_0, ps10())); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
fxgroup Group { technique11 T { pass P { } } }
technique Classic { pass P { PixelShader = compile ps_2_0 ps(); } }
)";
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(source, effect, error)) << error;
    ASSERT_EQ(effect.techniques.size(), 1u);
    EXPECT_EQ(effect.techniques[0].name, "Classic");
    std::vector<std::string> names;
    for (const EffectParameter& p : effect.parameters)
        names.push_back(p.name);
    // View inside the cbuffer and the SamplerState are not listed, although both stay in the HLSL.
    EXPECT_THAT(names, ::testing::ElementsAre("diffuse", "modern", "S"));
    const EffectParameter* sampler = Find(effect, "S");
    ASSERT_EQ(sampler->samplerStates.size(), 2u);
    EXPECT_EQ(sampler->samplerStates[0].value, "diffuse");
    // Case matters here: the old texture2D declaration goes while Texture2D modern stays. "Filter"
    // covers the state blocks of both samplers, whose declarations are kept.
    for (const char* gone : {"texture2D", "Filter", "BlendState", "technique10", "SetPixelShader", "fxgroup"})
        EXPECT_THAT(effect.hlsl, ::testing::Not(HasSubstr(gone))) << gone;
    for (const char* kept : {"Texture2D modern;", "sampler S : register(s1)", "SamplerState linearSampler",
                             "cbuffer PerFrame { float4x4 View; };"})
        EXPECT_THAT(effect.hlsl, HasSubstr(kept)) << kept;
    // The text still holds ps10 with its modern.Sample call, which must not keep ps from compiling
    // for ps_2_0.
    const HlslCompileResult compiled = CompileHlsl(effect.hlsl, "ps", "ps_2_0");
    EXPECT_TRUE(compiled.ok) << compiled.errors;
}

} // namespace
} // namespace pallomir::fx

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
    EXPECT_THAT(
        names, ::testing::ElementsAre("WVP", "shininess", "lightPos", "colorTexture", "colorTextureSampler"));

    const EffectParameter* wvp = Find(effect, "WVP");
    EXPECT_TRUE(wvp->shared);
    EXPECT_EQ(wvp->semantic, "WorldViewProjection");
    const EffectParameter* shininess = Find(effect, "shininess");
    ASSERT_EQ(shininess->annotations.size(), 3u);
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
    EXPECT_EQ(pass.vertexShader.profile, "vs_2_0"); // through the shader variable
    EXPECT_EQ(pass.vertexShader.entryPoint, "vsMain");
    EXPECT_EQ(pass.pixelShader.entryPoint, "psMain");
    EXPECT_EQ(pass.pixelShader.arguments, "1.5");
    ASSERT_EQ(pass.states.size(), 4u);
    EXPECT_EQ(pass.states[2].name, "ColorOp");
    EXPECT_EQ(pass.states[2].index, 0);
    EXPECT_EQ(pass.states[3].value, "colorTexture");
    const EffectPass& alpha = effect.techniques[1].passes.at(0);
    EXPECT_EQ(alpha.vertexShader.profile, "vs_1_1");
    EXPECT_TRUE(alpha.pixelShader.profile.empty());
}

TEST(EffectSource, ShaderSourceKeepsItsLinesAndCompiles)
{
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource(kEffect, effect, error)) << error;
    const std::string& hlsl = effect.hlsl;
    EXPECT_EQ(hlsl.size(), std::string(kEffect).size());
    EXPECT_EQ(std::count(hlsl.begin(), hlsl.end(), '\n'), std::count(kEffect, kEffect + hlsl.size(), '\n'));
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
    const std::pair<const char*, const char*> cases[] = {
        {"float4 a;\ntechnique T { pass P { ZEnable = true; }\n", "line 2: expected 'pass'"},
        {"technique T {\n pass P { VertexShader = asm { mov oPos, v0 }; } }", "line 2: shaders in assembly"},
        {"technique T { pass P {\n PixelShader = (missing); } }", "line 2: unknown shader 'missing'"},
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
}

} // namespace
} // namespace pallomir::fx

/*
 * These tests translate HLSL for old shader profiles into GLSL with CompileHlsl and check what
 * comes back with it: the registers given to constants, the sampler stages, the vertex inputs and
 * parts of the generated text. Nothing is drawn and no device is made. The GLSL is compared by
 * fragments, so its layout may change, but the variable and register names in those fragments are
 * fixed. The last test covers the parsers for profile and semantic names on their own.
 */
#include "platform/fx/HlslCompiler.h"
#include "platform/fx/ShaderSemantic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

// The first three constants name their registers and leave gaps between them, while shininess,
// count and flag name none and have to be placed by the compiler. Each of the six is used by the
// shader.
const char* const kVertexSource = R"(
float4x4 WVP : register(c0);
float4 color : register(c12);
float4 lights[3] : register(c20);
float shininess;
int count;
bool flag;
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };
VOut vsmain(float4 p : POSITION, float2 uv : TEXCOORD0, float3 n : NORMAL)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    o.col = color * shininess + lights[1] * n.x * count;
    if (flag) o.col = 1;
    return o;
}
)";

// Puts a constant into one short text, such as \"count c23.y x1\": first register, first component
// within it, and number of registers. The component is an index from 0 to 3 into \"xyzw\".
std::string Describe(const ConstantInfo& c)
{
    return c.name + " c" + std::to_string(c.firstRegister) + "." + "xyzw"[c.component] + " x" +
           std::to_string(c.registerCount);
}

std::vector<std::string> Constants(const CompiledShader& shader)
{
    std::vector<std::string> texts;
    for (const ConstantInfo& c : shader.constants)
        texts.push_back(Describe(c));
    return texts;
}

TEST(HlslCompiler, VertexProgramKeepsTheDeviceContract)
{
    // The array lights starts at c20 and takes three registers, so c23 is the next one after the
    // highest explicit register, and the three scalars share it as x, y and z.
    const HlslCompileResult result = CompileHlsl(kVertexSource, "vsmain", "vs_2_0");
    ASSERT_TRUE(result.ok) << result.errors;
    const CompiledShader& shader = result.shader;
    // Explicit registers are kept; the others follow, a float, integer or flag sharing a
    // register with its neighbours.
    EXPECT_THAT(Constants(shader),
                ::testing::ElementsAre("WVP c0.x x4", "color c12.x x1", "lights c20.x x3",
                                       "shininess c23.x x1", "count c23.y x1", "flag c23.z x1"));
    // Inputs are listed in the order of the entry function's parameters, so the normal is the
    // third.
    ASSERT_EQ(shader.inputs.size(), 3u);
    EXPECT_EQ(shader.inputs[2].usage, "NORMAL");
    for (const char* part :
         {"in vec4 in_POSITION0;", "in vec3 in_NORMAL0;", "out vec4 v_TEXCOORD0;", "out vec4 v_COLOR0;",
          "uniform PmVertexConstants", "v_TEXCOORD0 = vec4(pm_out_TEXCOORD0, 0.0, 1.0);",
          "pm_globals.pm_m4 = int(vs_c[23].y);", "gl_Position"})
        EXPECT_THAT(shader.glsl, HasSubstr(part));
    // Without location qualifiers the stages have to meet by variable name. That is why the vertex
    // output is called v_TEXCOORD0 and a pixel input follows the same pattern.
    EXPECT_THAT(shader.glsl, ::testing::Not(HasSubstr("location")));
}

// A Light takes two registers although its colour fills only three components of the second. Two
// lights from c10 thus take c10 to c13, and lights[1].colour is read from c13.xyz, as the fragment
// below expects.
TEST(HlslCompiler, StructuresAndRowMajorMatricesAreReadFromTheirRegisters)
{
    const char* source = R"(
row_major float4x4 M : register(c4);
struct Light { float4 position; float3 colour; };
Light lights[2] : register(c10);
sampler2D base : register(s2);
samplerCUBE sky : register(s5);
float4 psmain(float2 uv : TEXCOORD1, float3 r : TEXCOORD2) : COLOR
{
    return mul(tex2D(base, uv), M) * lights[1].position + float4(lights[1].colour, 0) * texCUBE(sky, r);
}
)";
    const HlslCompileResult result = CompileHlsl(source, "psmain", "ps_2_0");
    ASSERT_TRUE(result.ok) << result.errors;
    EXPECT_THAT(Constants(result.shader), ::testing::ElementsAre("M c4.x x4", "lights c10.x x4"));
    ASSERT_EQ(result.shader.samplers.size(), 2u);
    // Adding the stages, 2 + 5 = 7, keeps the check independent of the order in which the samplers
    // are listed.
    EXPECT_EQ(result.shader.samplers[0].stage + result.shader.samplers[1].stage, 7u);
    for (const char* part : {"uniform sampler2D pm_s2;", "uniform samplerCube pm_s5;", "in vec4 v_TEXCOORD1;",
                             "pm_in_TEXCOORD1 = v_TEXCOORD1.xy;", "pm_globals.pm_m1[1].pm_m1 = ps_c[13].xyz;",
                             "uniform PmPixelConstants", "out vec4 pm_out_COLOR0;"})
        EXPECT_THAT(result.shader.glsl, HasSubstr(part));
}

// Only b asks for a stage, and it asks for 0 after a has been declared. The explicit request wins,
// so a moves to stage 1 and c takes 2.
TEST(HlslCompiler, SamplersWithoutRegisterTakeTheFreeStages)
{
    const char* source = R"(
float4 k;
sampler2D a;
sampler2D b : register(s0);
sampler3D c;
float4 psmain(float3 uv : TEXCOORD0) : COLOR { return (tex2D(a, uv.xy) + tex2D(b, uv.xy) + tex3D(c, uv)) * k; }
)";
    const HlslCompileResult result = CompileHlsl(source, "psmain", "ps_2_0");
    ASSERT_TRUE(result.ok) << result.errors;
    std::map<std::string, unsigned> stages;
    for (const SamplerInfo& sampler : result.shader.samplers)
        stages[sampler.name] = sampler.stage;
    EXPECT_EQ(stages, (std::map<std::string, unsigned>{{"a", 1}, {"b", 0}, {"c", 2}}));
}

// Errors in the shader, the entry name, the profile and the input types all come back through the
// same result, with ok false and a readable text. The first case also checks that the line number
// is that of the HLSL given.
TEST(HlslCompiler, FailuresComeBackAsText)
{
    struct Case {
        const char* source;
        const char* entry;
        const char* profile;
        const char* expected;
    } cases[] = {
        {"float4 f() : COLOR\n{\n    return undefinedThing;\n}\n", "f", "ps_2_0", "3: 'undefinedThing'"},
        {"float4 f() : COLOR { return 1; }", "g", "ps_2_0", "entry point 'g' not found"},
        {"float4 f() : COLOR { return 1; }", "f", "xs_2_0", "unknown shader profile 'xs_2_0'"},
        {"float4 f(int4 i : TEXCOORD0) : COLOR { return i; }", "f", "ps_2_0", "float vectors"},
    };
    for (const Case& c : cases) {
        const HlslCompileResult result = CompileHlsl(c.source, c.entry, c.profile);
        EXPECT_FALSE(result.ok) << c.source;
        EXPECT_THAT(result.errors, HasSubstr(c.expected)) << c.source;
    }
}

TEST(HlslCompiler, ProfilesAndSemantics)
{
    // Case does not matter, and the suffixes x, a, b and sw are accepted after version 2. Refused
    // are version 4, a geometry stage, a missing underscore, an unknown suffix and any tx profile
    // here other than tx_1_0.
    const std::pair<const char*, bool> profiles[] = {
        {"vs_1_1", true},  {"PS_1_4", true}, {"vs_3_0", true},  {"ps_2_x", true},  {"ps_2_a", true},
        {"ps_2_b", true},  {"vs_2_a", true}, {"vs_2_sw", true}, {"tx_1_0", true},  {"vs_4_0", false},
        {"gs_2_0", false}, {"vs2_0", false}, {"ps_2_c", false}, {"tx_2_0", false}, {"", false}};
    for (const auto& [text, valid] : profiles) {
        ShaderProfile profile;
        EXPECT_EQ(ParseShaderProfile(text, profile), valid) << text;
    }
    ShaderProfile pixel;
    ASSERT_TRUE(ParseShaderProfile("ps_1_4", pixel));
    EXPECT_EQ(pixel.stage, ShaderStage::Pixel);
    EXPECT_EQ(pixel.minor, 4);
    // A tx profile belongs to the pixel stage, and only the textureShader flag tells it from an
    // ordinary pixel shader.
    ShaderProfile texture;
    ASSERT_TRUE(ParseShaderProfile("tx_1_0", texture));
    EXPECT_TRUE(texture.textureShader);
    EXPECT_EQ(texture.stage, ShaderStage::Pixel);

    // A name without a number gets index 0, and the SV_ names are turned into the older ones, so
    // SV_Target1 becomes COLOR1. An empty second text marks a semantic that must be refused, among
    // them one with a three-digit index.
    const std::pair<const char*, const char*> semantics[] = {{"TEXCOORD3", "TEXCOORD3"},
                                                             {"color", "COLOR0"},
                                                             {"SV_Position", "POSITION0"},
                                                             {"SV_Target1", "COLOR1"},
                                                             {"BLENDINDICES", "BLENDINDICES0"},
                                                             {"VPOS", ""},
                                                             {"FOO1", ""},
                                                             {"", ""},
                                                             {"TEXCOORD123", ""}};
    for (const auto& [text, name] : semantics) {
        ShaderSemantic semantic;
        const bool known = ParseShaderSemantic(text, semantic);
        EXPECT_EQ(known ? semantic.Name() : std::string(), name) << text;
    }
}

} // namespace
} // namespace pallomir::fx

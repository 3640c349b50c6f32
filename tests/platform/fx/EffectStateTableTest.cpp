/*
 * Checks how a state assignment written as text becomes device data. ResolveEffectState takes a
 * name, an index and a value and fills a ResolvedState: target says what kind of state it is,
 * state and stage say which one, and the result is a number, a list of floats or the name of a
 * parameter or texture. The tests are mostly tables, one row per assignment. A lookup callback
 * tells the resolver which bare names are parameters; without it such names are refused.
 */
#include "platform/fx/EffectStateTable.h"
#include "platform/gfx/GfxEnums.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pallomir::fx {
namespace {

using namespace pallomir::gfx;
using Target = ResolvedState::Target;

std::uint32_t Bits(float f)
{
    // Float states travel as the bit pattern of the float, not as a rounded integer: 2.5f becomes
    // 0x40200000. memcpy copies the bits without breaking the aliasing rules.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(EffectStates, AssignmentsBecomeTheDeviceNumbers)
{
    struct Case {
        const char* name;
        // -1 means the assignment had no index in brackets. The expected stage is then 0.
        int index;
        const char* value;
        // True for an assignment inside a sampler_state block. The same sampler states can be set
        // from a pass, where the index picks the sampler, as AddressU[3] does.
        bool inSampler;
        Target target;
        // The expected value is the final device number. Red, Green and Alpha are 1, 2 and 8,
        // together 0xB. float4(1, 0, 0, 1) is packed with alpha in the top byte, then red, which
        // gives 0xFFFF0000. The reflection vector flag 0x30000 joined with coordinate set 1 gives
        // 0x30001.
        std::uint32_t state, stage, expected;
    } cases[] = {
        {"ZEnable", -1, "true", false, Target::Render, RS_ZENABLE, 0, ZB_TRUE},
        {"zwriteenable", -1, "FALSE", false, Target::Render, RS_ZWRITEENABLE, 0, 0},
        {"SrcBlend", -1, "SrcAlpha", false, Target::Render, RS_SRCBLEND, 0, BLEND_SRCALPHA},
        {"DestBlend", -1, "D3DBLEND_INVSRCALPHA", false, Target::Render, RS_DESTBLEND, 0, BLEND_INVSRCALPHA},
        {"CullMode", -1, "None", false, Target::Render, RS_CULLMODE, 0, CULL_NONE},
        {"AlphaFunc", -1, "GreaterEqual", false, Target::Render, RS_ALPHAFUNC, 0, CMP_GREATEREQUAL},
        {"AlphaRef", -1, "0x80", false, Target::Render, RS_ALPHAREF, 0, 0x80},
        {"FogStart", -1, "2.5f", false, Target::Render, RS_FOGSTART, 0, Bits(2.5f)},
        {"FogColor", -1, "float4(1, 0, 0, 1)", false, Target::Render, RS_FOGCOLOR, 0, 0xFFFF0000},
        {"ColorWriteEnable", -1, "Red | Green | Alpha", false, Target::Render, RS_COLORWRITEENABLE, 0, 0xB},
        {"Wrap9", -1, "1", false, Target::Render, RS_WRAP8 + 1, 0, 1},
        {"ColorOp", 1, "Modulate2x", false, Target::TextureStage, TSS_COLOROP, 1, TOP_MODULATE2X},
        {"AlphaArg1", 0, "Texture | Complement", false, Target::TextureStage, TSS_ALPHAARG1, 0,
         TA_TEXTURE | TA_COMPLEMENT},
        {"TexCoordIndex", 2, "CameraSpaceReflectionVector | 1", false, Target::TextureStage,
         TSS_TEXCOORDINDEX, 2, 0x30001},
        {"MinFilter", -1, "Anisotropic", true, Target::Sampler, SAMP_MINFILTER, 0, TEXF_ANISOTROPIC},
        {"AddressU", 3, "Clamp", false, Target::Sampler, SAMP_ADDRESSU, 3, TADDRESS_CLAMP},
        {"MaxAnisotropy", -1, "4", true, Target::Sampler, SAMP_MAXANISOTROPY, 0, 4},
        // CgFX's names for the same states and values.
        {"WrapS", -1, "Clamp", true, Target::Sampler, SAMP_ADDRESSU, 0, TADDRESS_CLAMP},
        {"WrapT", -1, "Repeat", true, Target::Sampler, SAMP_ADDRESSV, 0, TADDRESS_WRAP},
        {"WrapR", -1, "ClampToEdge", true, Target::Sampler, SAMP_ADDRESSW, 0, TADDRESS_CLAMP},
        {"MagFilter", -1, "Nearest", true, Target::Sampler, SAMP_MAGFILTER, 0, TEXF_POINT},
    };
    for (const Case& c : cases) {
        ResolvedState resolved;
        std::string error;
        ASSERT_TRUE(ResolveEffectState({c.name, c.index, c.value}, c.inSampler, resolved, error))
            << c.name << ": " << error;
        EXPECT_EQ(resolved.target, c.target) << c.name;
        EXPECT_EQ(resolved.state, c.state) << c.name;
        EXPECT_EQ(resolved.stage, c.stage) << c.name;
        EXPECT_EQ(resolved.value, c.expected) << c.name;
    }
}

TEST(EffectStates, TexturesAndSamplersAreReferencesByName)
{
    ResolvedState resolved;
    std::string error;
    // Textures are not looked up here; the name is handed back as a reference and the index
    // becomes the stage.
    ASSERT_TRUE(ResolveEffectState({"Texture", 2, "colorTexture"}, false, resolved, error)) << error;
    EXPECT_EQ(resolved.target, Target::Texture);
    EXPECT_EQ(resolved.stage, 2u);
    EXPECT_EQ(resolved.reference, "colorTexture");
    // resolved still holds "colorTexture" from the call before, so this also shows that NULL
    // clears the reference.
    ASSERT_TRUE(ResolveEffectState({"Sampler", 0, "NULL"}, false, resolved, error)) << error;
    EXPECT_EQ(resolved.target, Target::SamplerBinding);
    EXPECT_TRUE(resolved.reference.empty());
}

TEST(EffectStates, TransformsLightsMaterialAndRegisters)
{
    struct Case {
        const char* name;
        int index;
        const char* value;
        Target target;
        // Where the index ends up depends on the target. Transforms add it to state, so
        // WorldTransform[2] is TS_WORLD + 2 with stage 0. Lights and constants keep it in stage.
        // VertexShaderConstant4[8] set from a parameter starts at register 8 with a count of 4.
        std::uint32_t state, stage, count;
        // Filled when the value is written out as literals, and empty when it names a parameter.
        std::vector<float> numbers;
    } cases[] = {
        {"WorldTransform",
         2,
         "{1,0,0,0, 0,1,0,0, 0,0,1,0, 4,5,6,1}",
         Target::Transform,
         TS_WORLD + 2,
         0,
         0,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}},
        {"TextureTransform", 3, "World", Target::Transform, TS_TEXTURE0 + 3, 0, 0, {}},
        {"ProjectionTransform", -1, "World", Target::Transform, TS_PROJECTION, 0, 0, {}},
        {"LightDiffuse",
         2,
         "float4(1, 0.5, 0, 1)",
         Target::Light,
         ResolvedState::LightDiffuse,
         2,
         0,
         {1, 0.5f, 0, 1}},
        {"LightPosition", 0, "{0, -10, 3}", Target::Light, ResolvedState::LightPosition, 0, 0, {0, -10, 3}},
        {"MaterialSpecular", -1, "Colour", Target::Material, ResolvedState::MaterialSpecular, 0, 0, {}},
        {"VertexShaderConstant4",
         8,
         "World",
         Target::VertexConstant,
         ResolvedState::FloatConstants,
         8,
         4,
         {}},
        {"PixelShaderConstantF",
         1,
         "{1, 2, 3, 4, 5}",
         Target::PixelConstant,
         ResolvedState::FloatConstants,
         1,
         0,
         {1, 2, 3, 4, 5}},
        {"VertexShaderConstantB", 0, "true", Target::VertexConstant, ResolvedState::BoolConstants, 0, 0, {1}},
    };
    // Only these two names count as parameters, which is what lets a bare word such as World stand
    // where a matrix is expected.
    const EffectParameterLookup parameters = [](const std::string& name) {
        return name == "World" || name == "Colour";
    };
    for (const Case& c : cases) {
        ResolvedState resolved;
        std::string error;
        ASSERT_TRUE(ResolveEffectState({c.name, c.index, c.value}, false, resolved, error, parameters))
            << c.name << ": " << error;
        EXPECT_EQ(resolved.target, c.target) << c.name;
        EXPECT_EQ(resolved.state, c.state) << c.name;
        EXPECT_EQ(resolved.stage, c.stage) << c.name;
        EXPECT_EQ(resolved.count, c.count) << c.name;
        EXPECT_EQ(resolved.numbers, c.numbers) << c.name;
        // Each row yields either numbers or a reference, never both and never neither.
        EXPECT_EQ(resolved.reference.empty(), !c.numbers.empty()) << c.name;
    }
    ResolvedState light;
    std::string error;
    ASSERT_TRUE(ResolveEffectState({"LightType", 1, "Spot"}, false, light, error));
    EXPECT_EQ(light.value, LIGHT_SPOT);
    ResolvedState fog;
    ASSERT_TRUE(ResolveEffectState({"FogColor", -1, "Colour"}, false, fog, error, parameters));
    EXPECT_EQ(fog.reference, "Colour");
    // A literal colour is packed at once, as in the first table. A parameter has no value yet, so
    // its name is kept together with the conversion it needs.
    EXPECT_EQ(fog.conversion, ResolvedState::Conversion::Colour);
}

TEST(EffectStates, UnknownStatesAndValuesAreRefusedWithAText)
{
    // The rows cover different reasons for refusal: an unknown state, too few or too many numbers,
    // an unknown word, and a state that does not belong in a sampler. In "Red | Purple" one bad
    // word spoils the whole list although Red is valid.
    const struct {
        const char* name;
        const char* value;
        bool inSampler;
        const char* expected;
    } cases[] = {
        {"ClipPlane", "{0, 1, 0, 0}", false, "unknown or unsupported state 'ClipPlane'"},
        {"WorldTransform", "{1, 2, 3}", false, "is no value for WorldTransform"},
        {"LightDiffuse", "float4(1, 1, 1, 1, 1)", false, "is no value for LightDiffuse"},
        {"CullMode", "cullParameter", false, "is no value for CullMode"}, // no parameter of that name
        {"SrcBlend", "Sideways", false, "'Sideways' is no value for SrcBlend"},
        {"FogEnd", "far", false, "'far' is no value for FogEnd"},
        {"ZEnable", "true", true, "'ZEnable' cannot be set in a sampler"},
        {"ColorWriteEnable", "Red | Purple", false, "is no value"},
    };
    for (const auto& c : cases) {
        ResolvedState resolved;
        std::string error;
        // No parameter lookup is passed, so cullParameter is treated as an unknown word like any
        // other.
        EXPECT_FALSE(ResolveEffectState({c.name, -1, c.value}, c.inSampler, resolved, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
} // namespace pallomir::fx

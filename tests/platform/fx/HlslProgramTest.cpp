/*
 * Compiles HLSL text with CompileHlsl, hands the resulting GLSL to an 8 x 8 offscreen device as
 * shaders, draws a full quad and, in most tests, compares pixels read back from it.
 * MakeDevicePrograms joins the two halves: it takes the compiled vertex and pixel programs and
 * leaves a device with both bound. Constants with a fixed register are set by number, the others
 * through the register the compile result reports. Textures, constants and render states have to
 * be set after MakeDevicePrograms, because the device does not exist before it.
 */
#include "FullQuad.h"
#include "GfxTestSupport.h"

#include "platform/fx/HlslCompiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace pallomir::fx {
namespace {

// MAJOR is a placeholder the test replaces before compiling. WVP is pinned to c0, while tint has
// no register and has to be looked up in the compile result.
const char* const kVertexSource = R"(
MAJOR float4x4 WVP : register(c0);
float4 tint;
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };
VOut vsmain(float4 p : POSITION, float4 c : COLOR0, float2 uv : TEXCOORD0)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    o.col = c * tint;
    return o;
}
)";

// scale is pinned to c2, and useTexture is left for the compiler to place. The bool picks between
// the texel and plain white, so one compiled program covers both draws.
const char* const kPixelSource = R"(
sampler2D tex : register(s0);
float4 scale : register(c2);
bool useTexture;
float4 psmain(float2 uv : TEXCOORD0, float4 col : COLOR0) : COLOR
{
    float4 t = useTexture ? tex2D(tex, uv) : float4(1, 1, 1, 1);
    return t * col * scale;
}
)";

// The device is declared first so that it is destroyed last, after the shaders that were made from
// it and are bound to it by raw pointer.
struct DevicePrograms {
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<gfx::Shader> vertex;
    std::unique_ptr<gfx::Shader> pixel;
};

// An 8 x 8 offscreen device drawing with the two compiled programs.
void MakeDevicePrograms(const CompiledShader& vs, const CompiledShader& ps, DevicePrograms& out)
{
    out.device = gfx::test::MakeDevice(8, 8);
    // A failed ASSERT only returns from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test too. On a shader failure the generated GLSL is
    // printed after the device's error.
    ASSERT_TRUE(out.device);
    out.vertex = out.device->CreateVertexShader(vs.glsl);
    ASSERT_TRUE(out.vertex) << out.device->LastError() << vs.glsl;
    out.pixel = out.device->CreatePixelShader(ps.glsl);
    ASSERT_TRUE(out.pixel) << out.device->LastError() << ps.glsl;
    out.device->SetVertexShader(out.vertex.get());
    out.device->SetPixelShader(out.pixel.get());
}

// The pointer leads into the shader's own constants, so it is valid only while that shader lives
// unchanged. An unknown name gives null, which the caller has to rule out before using it.
const ConstantInfo* Find(const CompiledShader& shader, const std::string& name)
{
    for (const ConstantInfo& c : shader.constants)
        if (c.name == name) return &c;
    return nullptr;
}

// Row-vector convention, as the effect framework stores matrices for mul(p, M): x' =
// 0.5·x + 0.5 moves the quad to the right half. A column-major matrix (the default) keeps a
// column in each register, a row-major one a row.
struct MatrixCase {
    const char* major;
    // Four registers of four floats, in upload order. In the column-major case register 0 is (0.5,
    // 0, 0, 0.5), so its dot product with (x, y, z, 1) is 0.5·x + 0.5: -1 goes to 0 and 1 stays 1.
    // In the row-major case the 0.5 shift sits in register 3 instead.
    float registers[16];
} const kMatrixCases[] = {
    {"", {0.5f, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"row_major", {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}},
};

class HlslPrograms : public ::testing::TestWithParam<MatrixCase> {};

// GoogleTest needs a name suffix that is not empty, so the qualifier itself cannot serve. Whether
// it has a first character decides the name.
INSTANTIATE_TEST_SUITE_P(Majors, HlslPrograms, ::testing::ValuesIn(kMatrixCases), [](const auto& info) {
    return std::string(*info.param.major ? "RowMajor" : "ColumnMajor");
});

TEST_P(HlslPrograms, CompiledFunctionsDrawWithTheirConstantsAndSamplers)
{
    std::string source = kVertexSource;
    // The 5 is the length of MAJOR. An empty qualifier just removes the word, which leaves the
    // compiler's default order.
    source.replace(source.find("MAJOR"), 5, GetParam().major);
    const HlslCompileResult vs = CompileHlsl(source, "vsmain", "vs_2_0");
    ASSERT_TRUE(vs.ok) << vs.errors;
    const HlslCompileResult ps = CompileHlsl(kPixelSource, "psmain", "ps_2_0");
    ASSERT_TRUE(ps.ok) << ps.errors;
    const ConstantInfo* tint = Find(vs.shader, "tint");
    const ConstantInfo* useTexture = Find(ps.shader, "useTexture");
    // Both pointers are dereferenced below, so a constant missing from the table has to end the
    // test here.
    ASSERT_TRUE(tint && useTexture);

    DevicePrograms programs;
    ASSERT_NO_FATAL_FAILURE(MakeDevicePrograms(vs.shader, ps.shader, programs));
    gfx::Device* device = programs.device.get();
    // A single cyan texel gives the same colour for every uv, so the expected pixel does not
    // depend on texture coordinates.
    auto texture = gfx::test::MakeTexture(*device, 1, 1, {0xFF00FFFF});
    device->SetTexture(0, texture.get());
    // Without culling the winding of the quad cannot decide whether it is drawn.
    device->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->SetRenderState(gfx::RS_ZENABLE, 0);

    ASSERT_EQ(device->SetVertexShaderConstantF(0, GetParam().registers, 4), gfx::S_OK_RESULT);
    const float tintValue[4] = {1, 1, 0, 1};
    device->SetVertexShaderConstantF(tint->firstRegister, tintValue, 1);
    const float scale[4] = {1, 1, 1, 1};
    device->SetPixelShaderConstantF(2, scale, 1);
    // A bool constant is passed as a float in one component of a float register. The upload covers
    // the whole register, so its other three components become 0.
    float flags[4] = {};
    flags[useTexture->component] = 1.0f;
    device->SetPixelShaderConstantF(useTexture->firstRegister, flags, 1);

    device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(test::DrawFullQuad(*device), gfx::S_OK_RESULT) << device->LastError();
    auto pixels = gfx::test::ReadBack(*device);
    // Pixel centre 2.5 of 8 lies at clip x -0.375, left of the moved quad, and keeps the clear
    // colour. Centre 5.5 lies at +0.375, inside it.
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 2, 4), 0xFF000000u);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 5, 4), 0xFF00FF00u); // texel (0,1,1) x tint (1,1,0)

    // With the texture switched off the factor is white, so the tint (1, 1, 0) alone remains and
    // the pixel turns yellow. No clear is needed, as the quad covers this pixel again.
    flags[useTexture->component] = 0.0f;
    device->SetPixelShaderConstantF(useTexture->firstRegister, flags, 1);
    test::DrawFullQuad(*device);
    EXPECT_EQ(gfx::test::PixelAt(gfx::test::ReadBack(*device), 8, 5, 4), 0xFFFFFF00u);
}

TEST(HlslProgramLinks, EffectStyleFunctionsBecomeProgramsTheDeviceDrawsWith)
{
    // What effect files of the time write: semantics and annotations on globals, structures
    // in and out, fog and point size, projective, level and volume lookups.
    const char* source = R"(
float4x4 matWVP : WORLDVIEWPROJECTION;
float time : TIME < string UIName = "Time"; float UIMin = 0; >;
half4 tint = {1, 1, 1, 1};
static const float3 lum = float3(0.3, 0.59, 0.11);
sampler2D s0;
sampler3D vol;
struct VIn { float4 p : POSITION; float4 c : COLOR; float4 uv : TEXCOORD0; };
struct VOut { float4 p : POSITION; float4 c : COLOR; float4 uv : TEXCOORD0; float fog : FOG; float size : PSIZE; };
VOut vs(VIn i)
{
    VOut o;
    o.p = mul(i.p, matWVP); o.c = i.c * tint; o.uv = i.uv + time; o.fog = 1; o.size = 2;
    return o;
}
float4 ps(float4 uv : TEXCOORD0, float4 c : COLOR) : COLOR
{
    float4 a = tex2Dproj(s0, uv) + tex2Dlod(s0, float4(uv.xy, 0, 1)) + tex3D(vol, uv.xyz);
    return lerp(a, dot(a.rgb, lum), saturate(time)) * c;
}
)";
    // Both programs come from one source, and the entry name and profile select which is built.
    // The two profiles differ in version, so the link between a vs_1_1 and a ps_2_0 program is
    // covered as well.
    const HlslCompileResult vs = CompileHlsl(source, "vs", "vs_1_1");
    ASSERT_TRUE(vs.ok) << vs.errors;
    const HlslCompileResult ps = CompileHlsl(source, "ps", "ps_2_0");
    ASSERT_TRUE(ps.ok) << ps.errors;
    DevicePrograms programs;
    ASSERT_NO_FATAL_FAILURE(MakeDevicePrograms(vs.shader, ps.shader, programs));
    gfx::Device* device = programs.device.get();
    // No constants or textures are set, so the picture says nothing here. The test is that the two
    // programs compile, link and draw without an error.
    EXPECT_EQ(test::DrawFullQuad(*device), gfx::S_OK_RESULT) << device->LastError();
}

TEST(HlslProgramLinks, VertexProgramsReadTexturesThroughTheVertexSamplers)
{
    // A height map moves the quad: the texel's red is the shift to the right.
    const char* source = R"(
sampler2D height : register(s1);
float4 vs(float4 p : POSITION, float2 uv : TEXCOORD0) : POSITION
{
    return p + float4(tex2Dlod(height, float4(uv, 0, 0)).r, 0, 0, 0);
}
float4 ps() : COLOR { return float4(0, 1, 0, 1); }
)";
    const HlslCompileResult vs = CompileHlsl(source, "vs", "vs_3_0");
    ASSERT_TRUE(vs.ok) << vs.errors;
    ASSERT_EQ(vs.shader.samplers.size(), 1u);
    // The reported stage is the 1 of register(s1), while the GLSL uniform is numbered 17, that is
    // 16 higher.
    EXPECT_EQ(vs.shader.samplers[0].stage, 1u);
    EXPECT_NE(vs.shader.glsl.find("uniform sampler2D pm_s17;"), std::string::npos) << vs.shader.glsl;
    const HlslCompileResult ps = CompileHlsl(source, "ps", "ps_3_0");
    ASSERT_TRUE(ps.ok) << ps.errors;
    DevicePrograms programs;
    ASSERT_NO_FATAL_FAILURE(MakeDevicePrograms(vs.shader, ps.shader, programs));
    gfx::Device* device = programs.device.get();
    auto shift = gfx::test::MakeTexture(*device, 1, 1, {0xFF800000}); // red 0.5 (of 2 clip units: a quarter)
    // Vertex samplers have device slots of their own, counted from kVertexSamplerBase. Slot 1
    // without the base has to stay empty, or the two ranges would overlap.
    ASSERT_EQ(device->SetTexture(gfx::kVertexSamplerBase + 1, shift.get()), gfx::S_OK_RESULT);
    EXPECT_EQ(device->GetTexture(gfx::kVertexSamplerBase + 1), shift.get());
    EXPECT_EQ(device->GetTexture(1), nullptr);
    device->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(test::DrawFullQuad(*device), gfx::S_OK_RESULT) << device->LastError();
    auto pixels = gfx::test::ReadBack(*device);
    // Half a clip unit is 2 of the 8 pixels, so the quad's left edge lands at about x = 2. Pixels
    // 1 and 3 are tested, one on either side, because pixel 2 touches the edge.
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 1, 4), 0xFF000000u);
    EXPECT_EQ(gfx::test::PixelAt(pixels, 8, 3, 4), 0xFF00FF00u);
}

TEST(HlslProgramLinks, ColoursStayWithinZeroToOneBelowShaderModelThree)
{
    const char* source = R"(
struct VOut { float4 p : POSITION; float4 c : COLOR0; };
VOut vs(float4 p : POSITION) { VOut o; o.p = p; o.c = float4(2, 2, 2, 1); return o; }
float4 ps(float4 c : COLOR0) : COLOR { return c * 0.5; }
)";
    // The vertex program puts out 2 and the pixel program halves it. Below model 3 the colour is
    // clamped to 1 on the way, giving 0.5 or about 0x80; with vs_3_0 and ps_3_0 the 2 arrives
    // whole and gives 1, or 0xFF.
    for (const auto& [vertexProfile, pixelProfile, expected] :
         {std::tuple{"vs_2_0", "ps_2_0", 0x80u}, std::tuple{"vs_1_1", "ps_1_4", 0x80u},
          std::tuple{"vs_3_0", "ps_3_0", 0xFFu}}) {
        const HlslCompileResult vs = CompileHlsl(source, "vs", vertexProfile);
        const HlslCompileResult ps = CompileHlsl(source, "ps", pixelProfile);
        ASSERT_TRUE(vs.ok && ps.ok) << vs.errors << ps.errors;
        DevicePrograms programs;
        ASSERT_NO_FATAL_FAILURE(MakeDevicePrograms(vs.shader, ps.shader, programs));
        programs.device->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        ASSERT_EQ(test::DrawFullQuad(*programs.device), gfx::S_OK_RESULT);
        const std::uint32_t pixel = gfx::test::PixelAt(gfx::test::ReadBack(*programs.device), 8, 4, 4);
        // The colour is grey, so the low byte, blue, stands for all three channels. The tolerance
        // of 1 is there because 0.5 x 255 is 127.5 and may round either way.
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(expected), 1) << vertexProfile;
    }
}

} // namespace
} // namespace pallomir::fx

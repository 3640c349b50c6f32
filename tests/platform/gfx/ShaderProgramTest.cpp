/*
 * Runs GLSL programs through the device and judges them by the pixels they produce. Two small
 * programs, built by the helpers, read the constant registers and are shared by the first two
 * tests. The usual order is to create the shaders, set them with their constants and textures,
 * draw a quad and read it back. The remaining tests bind a sampler by name, check that broken
 * programs yield no shader but an error text, and combine a pixel program with fixed-function
 * vertices and the alpha test.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Shader.h"
#include "platform/gfx/ShaderInterface.h"

#include <cstring>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

// Transforms positions by the matrix in c0..c3 (four dot products, as the engine's built-in
// programs do) and passes the texture coordinate on.
std::string TransformingVertexProgram()
{
    // GLSL wants #version ahead of any other code, so the constant declarations are inserted after
    // it. Each register acts as one matrix row, dotted with the position.
    return std::string("#version 330 core\n") + kVertexConstantsGlsl +
           "in vec4 in_POSITION0;\nin vec4 in_TEXCOORD0;\nout vec4 v_TEXCOORD0;\nout vec4 v_COLOR0;\n"
           "void main() {\n"
           "    vec4 p = vec4(in_POSITION0.xyz, 1.0);\n"
           "    gl_Position = vec4(dot(p, vs_c[0]), dot(p, vs_c[1]), dot(p, vs_c[2]), dot(p, vs_c[3]));\n"
           "    v_TEXCOORD0 = in_TEXCOORD0;\n    v_COLOR0 = vec4(1.0);\n}\n";
}

std::string TintingPixelProgram()
{
    // One program reads three kinds of register. The texel is tinted by float register 2, unless
    // boolean register 1 is set; then integer register 3 supplies the red level instead.
    return std::string("#version 330 core\n") + kPixelConstantsGlsl +
           "uniform sampler2D pm_s0;\nin vec4 v_TEXCOORD0;\nout vec4 colour;\n"
           "void main() {\n"
           "    colour = texture(pm_s0, v_TEXCOORD0.xy) * ps_c[2];\n"
           "    if (ps_b[1].x != 0) colour = vec4(ps_i[3].x / 255.0, 0.0, 0.0, 1.0);\n}\n";
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST(GfxShaders, ConstantRegistersReachBothPrograms)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    auto vs = device->CreateVertexShader(TransformingVertexProgram());
    ASSERT_TRUE(vs) << device->LastError();
    auto ps = device->CreatePixelShader(TintingPixelProgram());
    ASSERT_TRUE(ps) << device->LastError();
    // A single white texel makes the output equal to the tint, whatever the texture coordinate.
    auto texture = MakeTexture(*device, 1, 1, {0xFFFFFFFF});
    device->SetTexture(0, texture.get());
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    // The clear below leaves the depth buffer alone, so the depth test is turned off to keep it
    // out of the result.
    device->SetRenderState(RS_ZENABLE, 0);
    device->SetVertexShader(vs.get());
    device->SetPixelShader(ps.get());
    // Scale x by 0.5: the quad covers the middle half of the target.
    float matrix[16];
    std::memcpy(matrix, kIdentity, sizeof matrix);
    // x from -1 to 1 becomes -0.5 to 0.5, which is pixels 2 to 5 of 8. Columns 1 and 6 therefore
    // stay black and column 3 takes the tint.
    matrix[0] = 0.5f;
    ASSERT_EQ(device->SetVertexShaderConstantF(0, matrix, 4), S_OK_RESULT);
    const float tint[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(device->SetPixelShaderConstantF(2, tint, 1), S_OK_RESULT);
    const LVertex quad[] = {
        {-1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 0}, {-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 1, 1}};
    device->SetFVF(kLFvf);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(LVertex)), S_OK_RESULT)
        << device->LastError();
    auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 4), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 4), 0xFF000000u);

    const int32_t flag = 1;
    const int32_t numbers[4] = {128, 0, 0, 0};
    device->SetPixelShaderConstantB(1, &flag, 1);
    device->SetPixelShaderConstantI(3, numbers, 1);
    // Nothing is cleared or rebound: the quad covers the same pixels again and only the new
    // registers change the colour. 128 / 255 comes back as a red of 0x80.
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(LVertex));
    EXPECT_EQ(PixelAt(ReadBack(*device), 8, 3, 4), 0xFF800000u);
    // The float register 2 still holds the tint after boolean and integer registers were written.
    float back[4];
    device->GetPixelShaderConstantF(2, back, 1);
    EXPECT_EQ(back[1], 1.0f);
    // Two registers from 255 on would include 256, which is past the end, so the call must fail.
    EXPECT_NE(device->SetVertexShaderConstantF(255, matrix, 2), S_OK_RESULT);
}

TEST(GfxShaders, HalfPixelShiftedQuadCopiesTexelsExactly)
{
    // The post-processing convention: a clip-space quad shifted by half a pixel left and up
    // samples every texel at its centre, so a linear filter copies the input unchanged.
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::vector<uint32_t> texels(64);
    // Green rises by 4 and blue falls by 3 from one texel to the next. Sampling half a texel off
    // would already change green by 2 inside a row, more than the tolerance of 1.
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000 | (i * 4) << 8 | (255 - i * 3);
    auto texture = MakeTexture(*device, 8, 8, texels);
    auto vs = device->CreateVertexShader(TransformingVertexProgram());
    auto ps = device->CreatePixelShader(TintingPixelProgram());
    ASSERT_TRUE(vs && ps);
    device->SetVertexShader(vs.get());
    device->SetPixelShader(ps.get());
    device->SetVertexShaderConstantF(0, kIdentity, 4);
    const float white[4] = {1, 1, 1, 1};
    device->SetPixelShaderConstantF(2, white, 1);
    device->SetTexture(0, texture.get());
    device->SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    device->SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    device->SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    // Clip space is 2 units wide across 8 pixels, so a pixel is 0.25 and half a pixel 0.125. The
    // left edge at -1.125 lands on pixel coordinate -0.5, and pixel 0 samples u = 0.5 / 8, the
    // centre of texel 0.
    const float dx = 1.0f / 8, dy = 1.0f / 8;
    const LVertex quad[] = {{-1 - dx, 1 + dy, 0, 0, 0, 0},
                            {1 - dx, 1 + dy, 0, 0, 1, 0},
                            {-1 - dx, -1 + dy, 0, 0, 0, 1},
                            {1 - dx, -1 + dy, 0, 0, 1, 1}};
    device->SetFVF(kLFvf);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(LVertex));
    const auto pixels = ReadBack(*device);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_LE(ColorDistance(PixelAt(pixels, 8, x, y), texels[y * 8 + x]), 1) << x << "," << y;
}

TEST(GfxShaders, SamplersBoundByName)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    Shader::Options options;
    // Maps the uniform's name to stage 1. The red texture on stage 0 is a decoy: a sampler uniform
    // that is never assigned reads unit 0 in OpenGL and would show red.
    options.samplers = {{"colorSampler", 1}};
    auto ps = device->CreatePixelShader(
        "#version 330 core\nuniform sampler2D colorSampler;\nin vec4 v_TEXCOORD0;\n"
        "out vec4 result;\nvoid main() { result = texture(colorSampler, v_TEXCOORD0.xy); }\n",
        options);
    ASSERT_TRUE(ps) << device->LastError();
    auto red = MakeTexture(*device, 1, 1, {0xFFFF0000});
    auto blue = MakeTexture(*device, 1, 1, {0xFF0000FF});
    device->SetTexture(0, red.get());
    device->SetTexture(1, blue.get());
    device->SetPixelShader(ps.get());
    device->SetRenderState(RS_LIGHTING, 0);
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFFFFFFFF));
    EXPECT_EQ(PixelAt(ReadBack(*device), 4, 1, 1), 0xFF0000FFu);
}

TEST(GfxShaders, ProgramErrorsComeBackAsText)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    EXPECT_EQ(
        device->CreateVertexShader("#version 330 core\nvoid main() { gl_Position = undefinedThing; }\n"),
        nullptr);
    // The message has to carry the compiler's own text, recognised here by the undeclared name.
    EXPECT_NE(device->LastError().find("undefinedThing"), std::string::npos) << device->LastError();
    // This source is valid GLSL but declares no colour output, and it must still be refused.
    EXPECT_EQ(device->CreatePixelShader("#version 330 core\nvoid main() {}\n"), nullptr);
    EXPECT_FALSE(device->LastError().empty());
}

TEST(GfxShaders, PixelProgramWithFixedFunctionVerticesAndAlphaTest)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    // Swapping red and blue proves that the program ran, since plain fixed-function output would
    // leave the quad red. No vertex shader is set, so fixed-function processing has to supply
    // v_COLOR0.
    auto ps = device->CreatePixelShader("#version 330 core\nin vec4 v_COLOR0;\nout vec4 result;\n"
                                        "void main() { result = v_COLOR0.bgra; }\n");
    ASSERT_TRUE(ps) << device->LastError();
    device->SetPixelShader(ps.get());
    device->SetRenderState(RS_LIGHTING, 0);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawStrip(*device, PixelRect(0, 0, 2, 4, 0xFFFF0000));
    EXPECT_EQ(PixelAt(ReadBack(*device), 4, 1, 1), 0xFF0000FFu);
    // The alpha test applies to supplied pixel programs too.
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    device->SetRenderState(RS_ALPHAREF, 0x80);
    // The quad's alpha equals the reference, and 0x80 > 0x80 is false, so nothing is drawn. These
    // columns were not touched by the first quad and keep the cleared black.
    DrawStrip(*device, PixelRect(2, 0, 4, 4, 0x8000FF00));
    EXPECT_EQ(PixelAt(ReadBack(*device), 4, 3, 1), 0xFF000000u);
}

} // namespace pallomir::gfx::test

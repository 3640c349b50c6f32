// The built-in shader pairs registered on the offscreen device and drawn: each pair draws
// the lit, textured sphere (the blurs a picture) with the registers filled the way the
// render queue fills them in the pass the pair serves, against tests/golden/shader_*.png.
#include "ShaderScene.h"

#include "GfxTestSupport.h"
#include "IO/CTQLog.h"
#include "engine/material/BlurShader.h"
#include "engine/material/BuiltInGlsl.h"
#include "engine/material/BuiltInShaderTable.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderManager.h"
#include "engine/material/ShaderStage.h"
#include "engine/material/ShaderWarmUp.h"
#include "engine/resources/TextureManager.h"
#include "support/OffscreenParameters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;

namespace {

// Width and height of the target, so a picture is 64 * 64 * 4 = 16384 bytes.
constexpr std::uint32_t kSize = 64;

// Starts and shuts down the whole engine around each test, so registers, bound shaders and
// registered pairs do not carry over from one test to the next.
class BuiltInShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asks Mesa for its software renderer, which keeps the golden pictures independent of the
        // machine's graphics card. It must precede TQInit.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(core.TQInit(nullptr, OffscreenParameters(kSize, kSize, quarn::TQFMT_A8R8G8B8)),
                  quarn::S_OK);
        core.TQSetDefaultStates();
        quarn::TextureManager::Instance();
        quarn::ShaderManager::Instance().RegisterBuiltIns();
    }
    void TearDown() override
    {
        // The managers let go of their shaders and textures before the core shuts the device down.
        quarn::ShaderManager::Release();
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    // Reads a register back from the device, one vector of four floats, and picks one component.
    // The buffer starts at zero, so a read that writes nothing returns 0.
    float VertexConstant(std::uint32_t reg, int component) const
    {
        float value[4] = {};
        core.GetDevice()->GetVertexShaderConstantF(reg, value, 1);
        return value[component];
    }

    quarn::Core& core = quarn::Core::Instance();
};

TEST_F(BuiltInShaderTest, RegistrationMakesEveryPairTheCubeMapAndTheFixedRegisters)
{
    quarn::ShaderManager& manager = quarn::ShaderManager::Instance();
    // The equal count, with the lookup of every table entry below, shows that nothing is missing
    // and nothing extra was registered.
    EXPECT_EQ(manager.GetShaderCount(), quarn::BuiltInShaders().size());
    for (const quarn::BuiltInShaderInfo& info : quarn::BuiltInShaders()) {
        const quarn::Shader* pair = manager.GetShader(info.vertexName);
        ASSERT_NE(pair, nullptr) << info.vertexName << ": " << core.GetDevice()->LastError();
        EXPECT_NE(pair->GetVertexShader(), nullptr);
        // A table entry without a pixel name stands for a pair with a vertex half only, so its
        // pixel shader must be null.
        EXPECT_EQ(pair->GetPixelShader() != nullptr, info.pixelName != nullptr) << info.vertexName;
    }
    // blur.vsh has to be registered as the derived class, since DrawBlurPass casts to it to set
    // the blur's fields; glare.vsh is an ordinary pair.
    EXPECT_NE(dynamic_cast<quarn::BlurShader*>(manager.GetShader("blur.vsh")), nullptr);
    EXPECT_EQ(dynamic_cast<quarn::BlurShader*>(manager.GetShader("glare.vsh")), nullptr);
    // The same pointer is expected: the lookup by light count returns the registered pair, not a
    // second copy.
    EXPECT_EQ(manager.GetDiffuseShader(3), manager.GetShader("amb_diffuse_3_lights.vsh"));

    quarn::ITexture* cube = quarn::TextureManager::Instance().FindRessource("QuarnNormalizationCuBemap");
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(cube->GetWidth(), 256u);
    // Register c12 holds 1, c13 holds 0.5 and c14 holds 0, each in all four components; reg - 12
    // picks the value.
    const float fixed[3] = {1.0f, 0.5f, 0.0f};
    for (std::uint32_t reg = 12; reg <= 14; ++reg)
        for (int component = 0; component < 4; ++component)
            EXPECT_FLOAT_EQ(VertexConstant(reg, component), fixed[reg - 12]) << reg;

    // A stage binds its pair only when it uses shaders; an unknown name binds none.
    quarn::ShaderStage stage;
    // With a name set but shaders not yet enabled, Apply must leave the device without a vertex
    // shader.
    stage.SetShaderName("diffuse_specular.vsh");
    stage.ApplyShaders();
    EXPECT_EQ(core.GetDevice()->GetVertexShader(), nullptr);
    stage.SetUsesShaders(true);
    stage.ApplyShaders();
    EXPECT_EQ(core.GetDevice()->GetVertexShader(),
              manager.GetShader("diffuse_specular.vsh")->GetVertexShader());
    // This pair has no pixel half, so the pixel shader stays null until envmap.vsh, which has one,
    // is applied.
    EXPECT_EQ(core.GetDevice()->GetPixelShader(), nullptr);
    stage.SetShaderName("envmap.vsh");
    stage.ApplyShaders();
    EXPECT_EQ(core.GetDevice()->GetPixelShader(), manager.GetShader("envmap.vsh")->GetPixelShader());
    // Follows a pair with both halves on purpose: the failed lookup must unbind them, not leave
    // the previous pair active.
    stage.SetShaderName("gone.vsh");
    stage.ApplyShaders();
    EXPECT_EQ(core.GetDevice()->GetVertexShader(), nullptr);
    EXPECT_EQ(core.GetDevice()->GetPixelShader(), nullptr);
    // The log has to be closed before it is read, or its latest lines might not be in the file
    // yet.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    const std::string errors = ReadFile("Error.log");
    EXPECT_NE(errors.find("Couldn't find requested shader gone.vsh"), std::string::npos);
    // A lookup that succeeds must not be reported, so the message above can be put down to the
    // missing name alone.
    EXPECT_EQ(errors.find("Couldn't find requested shader envmap.vsh"), std::string::npos);
    // Every pair compiled and drew at registration.
    EXPECT_EQ(errors.find("[quarn][shadermanager]: Built-in shader"), std::string::npos) << errors;
}

// Each pair compiled afresh from its sources and drawn once in its own layout, with the
// states and textures of its pass: the driver links the two halves at the draw.
TEST_F(BuiltInShaderTest, EveryPairCompilesAndLinks)
{
    quarn::ITexture* cube = quarn::TextureManager::Instance().FindRessource("QuarnNormalizationCuBemap");
    ASSERT_NE(cube, nullptr);
    quarn::ShaderWarmUp draws(cube->GetDeviceTexture());
    // Compiles both halves without the shader manager. A pair with no pixel source gets a null
    // pixel shader, and the returned Shader takes ownership of the two.
    auto compile = [&](const quarn::BuiltInShaderInfo& info) {
        auto vertex = core.TQCreateVertexShader(info.vertexSource());
        EXPECT_NE(vertex, nullptr) << core.GetDevice()->LastError();
        std::unique_ptr<gfx::Shader> pixel;
        if (info.pixelSource) {
            pixel = core.TQCreatePixelShader(info.pixelSource());
            EXPECT_NE(pixel, nullptr) << core.GetDevice()->LastError();
        }
        return quarn::Shader(std::move(vertex), std::move(pixel));
    };
    for (const quarn::BuiltInShaderInfo& info : quarn::BuiltInShaders()) {
        SCOPED_TRACE(info.vertexName);
        const quarn::Shader pair = compile(info);
        // Linking happens at the draw, so a pair that compiled can still fail here; the device's
        // last error tells why.
        EXPECT_TRUE(draws.Draw(info, pair)) << core.GetDevice()->LastError();
    }

    // Halves that do not fit together are caught: the pixel half reads as three components
    // what the vertex half writes as four.
    quarn::BuiltInShaderInfo mismatched = *quarn::FindBuiltInShader("ambient.vsh");
    // Only the local copy of the table entry is changed, so the registered table stays as it was.
    mismatched.pixelSource = [] {
        return quarn::glsl::PixelProgram(
            {"in vec3 v_COLOR0;\nvoid main()\n{\n    pm_Colour = vec4(v_COLOR0, 1.0);\n}\n"});
    };
    // The checks inside compile still apply: each half must compile alone, which leaves linking as
    // the step that fails.
    const quarn::Shader pair = compile(mismatched);
    EXPECT_FALSE(draws.Draw(mismatched, pair));
    // Looks for the link message, so a draw that failed for another reason does not count.
    EXPECT_NE(core.GetDevice()->LastError().find("failed to link"), std::string::npos)
        << core.GetDevice()->LastError();
}

// The pass whose registers a pair reads.
enum class Pass {
    Ambient, // pass 0: c17
    Diffuse, // pass 1, first light: c19, c21 (w 0), pixel c4
    Light,   // passes 2-5, first light: c16, c18, c19, c20, c21 (w 1), c42, pixel c0, c1, c5, c6
    Alpha,   // pass 6, five lights, i0 counting three: c16, c17, c19, c21.., c26.., c36.., c41
    Shadow,  // the volume of the first light: c21, c44, c52
    Post,    // a blur pass over a picture
};

// One drawing: the pair, the registers to fill and the textures by layer. It stores only pointers
// to its names, so a string passed in must outlive the case.
struct Case {
    const char* name;
    Pass pass;
    std::vector<const char*> layers;
};

// One entry for each built-in pair, in no particular order; a test compares the number of distinct
// names with the table. Pairs that sample one picture several times list it once per layer.
const Case kCases[] = {
    {"bump_specular.vsh", Pass::Light, {kBumps}},
    {"amb_diffuse_3_lights_no_tex.vsh", Pass::Alpha, {}},
    {"amb_diffuse_1_light.vsh", Pass::Alpha, {kChecker}},
    {"amb_diffuse.vsh", Pass::Alpha, {kChecker}},
    {"amb_diffuse_skinned.vsh", Pass::Alpha, {kChecker}},
    {"amb_diffuse_perpixel.vsh", Pass::Diffuse, {}},
    {"blur20.vsh", Pass::Post, {kPicture}},
    {"amb_diffuse_5_lights.vsh", Pass::Alpha, {kChecker}},
    {"envmap_specular.vsh", Pass::Light, {kChecker, kSky}},
    {"fake_bump_env_diffuse.vsh", Pass::Light, {kBumps, kSky}},
    {"amb_diffuse_4_lights.vsh", Pass::Alpha, {kChecker}},
    {"specular.vsh", Pass::Light, {}},
    {"amb_diffuse_2_lights.vsh", Pass::Alpha, {kChecker}},
    {"amb_diffuse_3_lights.vsh", Pass::Alpha, {kChecker}},
    {"bump_diffuse.vsh", Pass::Light, {kBumps, kChecker}},
    {"envmap.vsh", Pass::Light, {kChecker, kSky}},
    {"diffuse.vsh", Pass::Light, {kChecker}},
    {"alphamap.vsh", Pass::Alpha, {kMasked}},
    {"bump_diffuse_specular.vsh", Pass::Light, {kBumps, kChecker}},
    {"bump.vsh", Pass::Light, {kBumps}},
    {"shadowvolume.vsh", Pass::Shadow, {}},
    {"amb_diffuse_5_lights_no_tex.vsh", Pass::Alpha, {}},
    {"diffuse_specular.vsh", Pass::Light, {kChecker}},
    {"amb_diffuse_1_light_no_tex.vsh", Pass::Alpha, {}},
    {"bump_env.vsh", Pass::Light, {kBumps, kSky}},
    {"alphamap_notex.vsh", Pass::Alpha, {kMasked}},
    {"ambient.vsh", Pass::Ambient, {}},
    {"glare.vsh", Pass::Post, {kPicture, kPicture, kPicture, kPicture}},
    {"amb_diffuse_2_lights_no_tex.vsh", Pass::Alpha, {}},
    {"envmap_diffuse_specular.vsh", Pass::Light, {kChecker, kSky}},
    {"blur.vsh", Pass::Post, {kPicture, kPicture, kPicture, kPicture}},
    {"envmap_diffuse.vsh", Pass::Light, {kChecker, kSky}},
    {"amb_diffuse_perpixel_tex.vsh", Pass::Diffuse, {kChecker}},
    {"amb_diffuse_4_lights_no_tex.vsh", Pass::Alpha, {}},
};

// The material every pair draws with, and the scalars the passes hand on.
const quarn::Color kDiffuse(0.9f, 0.9f, 0.9f, 1.0f);
// Ambient and emissive differ between components, so swapped channels show in the picture.
const quarn::Color kAmbient(0.35f, 0.35f, 0.4f, 1.0f);
const quarn::Color kSpecular(1.0f, 1.0f, 1.0f, 1.0f);
const quarn::Color kEmissive(0.05f, 0.02f, 0.0f, 0.0f);
constexpr float kPower = 20.0f;
constexpr float kExponent = 24.0f;   // the material's first scalar
constexpr float kBumpScale = 1.5f;   // the material's second scalar
constexpr float kStageScalar = 0.6f; // the stage's scalar

// Reads four floats from the pointer and sends them to a vertex or a pixel register.
void SetColor(std::uint32_t reg, const float* color, bool pixel = false)
{
    (pixel ? SetPixelConstant : SetVertexConstant)(reg, color[0], color[1], color[2], color[3]);
}

// Multiplies component by component, alpha included. With kDiffuse a light of red 1.0 gives 0.9,
// and since its alpha is 1 the light's alpha passes unchanged.
void Product(const quarn::Color& material, const float* light, float* out)
{
    out[0] = material.r * light[0];
    out[1] = material.g * light[1];
    out[2] = material.b * light[2];
    out[3] = material.a * light[3];
}

// material × ambient + emissive, component by component.
void AmbientTerm(const float* ambient, float* out)
{
    // Worked for red: a summed light ambient of 1.0 gives 0.35 * 1.0 + 0.05 = 0.40.
    const float material[4] = {kAmbient.r, kAmbient.g, kAmbient.b, kAmbient.a};
    const float emissive[4] = {kEmissive.r, kEmissive.g, kEmissive.b, kEmissive.a};
    for (int c = 0; c < 4; ++c)
        out[c] = material[c] * ambient[c] + emissive[c];
}

// loopedLights: the light count i0 hands the looping programs in the alpha pass.
void SetPassConstants(Pass pass, const Matrix& world, int loopedLights)
{
    // The passes for a single light use the first one; the ambient sum below still takes in all of
    // them.
    const PointLight& key = kLights[0];
    float ambientSum[4] = {};
    for (const PointLight& light : kLights)
        for (int c = 0; c < 4; ++c)
            ambientSum[c] += light.ambient[c];
    float value[4];
    switch (pass) {
    case Pass::Ambient:
        // The material's ambient alpha is 1 and its emissive alpha 0, so the alpha sent is the
        // lights' alpha sum plus 1.
        ambientSum[3] += 1.0f;
        AmbientTerm(ambientSum, value);
        SetColor(17, value);
        break;
    case Pass::Diffuse:
        SetVertexConstant(21, key.position[0], key.position[1], key.position[2], 0.0f);
        AmbientTerm(ambientSum, value);
        // In this pass the ambient term goes to a pixel register, not to vertex register c17 as in
        // the ambient pass.
        SetColor(4, value, true);
        Product(kDiffuse, key.color, value);
        SetColor(19, value);
        break;
    case Pass::Light:
        SetVertexConstant(16, kEye[0], kEye[1], kEye[2], 1.0f);
        SetVertexConstant(21, key.position[0], key.position[1], key.position[2], 1.0f);
        Product(kDiffuse, key.color, value);
        SetColor(19, value);
        // The diffuse product is sent to both halves, c19 for the vertex and c0 for the pixel
        // program, and the specular one likewise to c20 and c1, so a pair can light in either
        // half.
        SetColor(0, value, true);
        Product(kSpecular, key.color, value);
        SetColor(20, value);
        SetColor(1, value, true);
        // Scalars fill all four components, so it does not matter which one a program reads.
        SetVertexConstant(18, kStageScalar, kStageScalar, kStageScalar, kStageScalar);
        SetVertexConstant(42, kBumpScale, kBumpScale, kBumpScale, kBumpScale);
        SetPixelConstant(5, kExponent, kExponent, kExponent, kExponent);
        SetPixelConstant(6, kStageScalar, kStageScalar, kStageScalar, kStageScalar);
        break;
    case Pass::Alpha: {
        SetVertexConstant(16, kEye[0], kEye[1], kEye[2], 1.0f);
        // Register 26 + i receives the ambient sum of lights 0 to i, not the ambient of light i.
        // After the third light c28 holds the sum of the first three, so a program for n lights
        // finds its total in one register.
        float running[4] = {};
        for (int i = 0; i < kLightCount; ++i) {
            const PointLight& light = kLights[std::size_t(i)];
            SetVertexConstant(21 + i, light.position[0], light.position[1], light.position[2], 0.0f);
            SetColor(36 + i, light.color);
            for (int c = 0; c < 4; ++c)
                running[c] += light.ambient[c];
            SetColor(26 + i, running);
        }
        // The layout of a Direct3D loop constant: iteration count, start value and step. With 3
        // the loop runs three times with the index going 0, 1, 2.
        const std::int32_t loop[4] = {loopedLights, 0, 1, 0};
        quarn::Core::Instance().TQSetVSConstantInt(0, loop, 1);
        SetVertexConstant(41, kEmissive.r, kEmissive.g, kEmissive.b, kEmissive.a);
        SetVertexConstant(19, kDiffuse.r, kDiffuse.g, kDiffuse.b, kDiffuse.a);
        SetVertexConstant(17, kAmbient.r, kAmbient.g, kAmbient.b, kAmbient.a);
        SetPixelConstant(4, kAmbient.r, kAmbient.g, kAmbient.b, kAmbient.a);
        // Skinned meshes: bone 0 holds the object still, bone 1 tilts its upper half and
        // pushes it sideways.
        Matrix lean = RotationZ(0.4f);
        // The offset is in the fourth row because vectors are rows; it moves the bone along x.
        lean.m[3][0] = 0.45f;
        // Lean stands to the left of world, so the vertex is tilted in object space before it is
        // placed. Transposing puts each matrix column into one register.
        const Matrix bones[2] = {Transposed(world), Transposed(lean * world)};
        // Two matrices of four registers each: bone 0 fills c64 to c67 and bone 1 fills c68 to
        // c71. The single upload relies on the array being contiguous.
        quarn::Core::Instance().TQSetVSConstantFloat(64, &bones[0].m[0][0], 8);
        break;
    }
    case Pass::Shadow: {
        SetVertexConstant(21, key.position[0], key.position[1], key.position[2], 1.0f);
        // The inverse world matrix, transposed like the bones, takes the four registers c44 to
        // c47.
        const Matrix inverse = Transposed(Inverted(world));
        quarn::Core::Instance().TQSetVSConstantFloat(44, &inverse.m[0][0], 4);
        SetVertexConstant(52, 1.5f, 0.0f, 0.0f, 0.0f);
        break;
    }
    // Nothing to fill here; DrawBlurPass sets its own registers through the BlurShader.
    case Pass::Post:
        break;
    }
}

// The member order and size must match the FVF flags set before the draw: position 12 bytes,
// colour 4, texture coordinates 8, together 24.
struct QuadVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// One horizontal pass of the convolution blur over the picture, as the blur effect draws it.
void DrawBlurPass(const Case& c, const quarn::ShaderStage& stage)
{
    quarn::Core& core = quarn::Core::Instance();
    // With identity matrices the quad's corners at -1 and 1 are already the corners of the screen.
    core.TQSetWorld(Matrix{});
    core.TQSetView(Matrix{});
    core.TQSetProjection(Matrix{});
    core.TQSetRenderState(gfx::RS_ZENABLE, 0);
    // The registered blur object supplies the registers for every post pair, glare.vsh and
    // blur20.vsh included. If it is missing, the assertion leaves this function without drawing.
    auto* blur = dynamic_cast<quarn::BlurShader*>(quarn::ShaderManager::Instance().GetShader("blur.vsh"));
    ASSERT_NE(blur, nullptr);
    // This object is shared and outlives the call, so each field is written every time; otherwise
    // glare's zero spread and colour would carry over into the next blur. All of them must be set
    // before ApplyConstants.
    blur->sourceWidth = float(kSize);
    blur->sourceHeight = float(kSize);
    const bool glare = std::string(c.name) == "glare.vsh";
    blur->spreadX = glare ? 0.0f : 1.0f;
    blur->phase = quarn::BlurShader::HORIZONTAL;
    blur->color = glare ? quarn::Color(0.45f, 0.45f, 0.45f, 0.0f) : quarn::Color(0, 0, 0, 0);
    blur->ApplyConstants();
    stage.Apply();
    if (std::string(c.name) == "blur20.vsh") {
        // Written after ApplyConstants so that this value is the one in c5 at the draw.
        SetPixelConstant(5, 0.125f, 0.125f, 0.125f, 0.125f);
        // Set after the stage has been applied, so clamping replaces any address mode the stage
        // chose.
        core.TQSetSamplerState(0, gfx::SAMP_ADDRESSU, gfx::TADDRESS_CLAMP);
        core.TQSetSamplerState(0, gfx::SAMP_ADDRESSV, gfx::TADDRESS_CLAMP);
    }
    core.TQSetFVF(gfx::FVF_XYZ | gfx::FVF_DIFFUSE | gfx::FVF_TEX1);
    // The draw below goes straight to the device and not through the core, so states still waiting
    // in the cache have to be sent by hand.
    core.TQFlushStates();
    // Strip order: top left, top right, bottom left, bottom right make two triangles.
    const QuadVertex quad[4] = {{-1, 1, 0, 0xFFFFFFFFu, 0, 0},
                                {1, 1, 0, 0xFFFFFFFFu, 1, 0},
                                {-1, -1, 0, 0xFFFFFFFFu, 0, 1},
                                {1, -1, 0, 0xFFFFFFFFu, 1, 1}};
    core.GetDevice()->DrawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    // Drawing from memory leaves stream 0 unbound; the core must know.
    core.TQSetStreamSource(0, nullptr, 0);
}

void DrawSphere(const Case& c, const quarn::ShaderStage& stage, const Sphere& sphere, int loopedLights)
{
    quarn::Core& core = quarn::Core::Instance();
    const float origin[3] = {0, 0, 0};
    core.TQSetView(LookAtLH(kEye, origin));
    core.TQSetProjection(PerspectiveFovLH(0.9f, 1.0f, 0.5f, 20.0f));
    const Matrix world = RotationY(0.6f) * RotationX(0.35f);
    // Blending is on only for cases whose single layer is the masked texture. Picture applies a
    // material with alpha blending enabled first, so this line has to override it in both
    // directions.
    const bool masked = c.layers.size() == 1 && std::string(c.layers[0]) == kMasked;
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, masked ? 1 : 0);
    // Without culling both the near and the far side of the volume are drawn.
    if (c.pass == Pass::Shadow) core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    stage.Apply();
    // The layout comes from the inputs listed for the pair itself, so the sphere binds just the
    // streams that program declares.
    const quarn::VertexLayout layout =
        quarn::VertexDeclarationFactory::Create(quarn::FindBuiltInShader(c.name)->inputs);
    auto declaration = core.GetDevice()->CreateVertexDeclaration(layout.elements.data());
    core.TQSetVertexDeclaration(declaration.get());
    sphere.Bind(layout.elements);
    SetPassConstants(c.pass, world, loopedLights);
    SetObjectConstants(world);
    sphere.Draw();
    // Unset before the local declaration is destroyed, so the core keeps no pointer to a freed
    // object.
    core.TQSetVertexDeclaration(nullptr);
}

// The picture of one pair drawn with the material and the registers of its pass.
std::vector<std::uint8_t> Picture(const Case& c, const Sphere& sphere, int loopedLights = 3)
{
    quarn::Core& core = quarn::Core::Instance();
    // Resets what the previous case changed, such as the depth test, culling, blending and
    // clamping, so the order of the cases does not affect the pictures.
    core.TQSetDefaultStates();
    core.TQSetViewport(false, 0, 0, int(kSize), int(kSize));
    core.TQBeginRender(true);
    quarn::Material material("test");
    material.SetDiffuse(kDiffuse);
    material.SetAmbient(kAmbient);
    material.SetSpecular(kSpecular);
    material.SetEmissive(kEmissive);
    material.SetPower(kPower);
    material.SetSpecularEnable(true);
    material.SetAlphaBlending(true);
    quarn::ShaderStage stage;
    stage.SetUsesShaders(true);
    stage.SetShaderName(c.name);
    // The layer count is set before the names, which are then given by layer index; a case without
    // layers skips the loop.
    stage.SetLayerCount(unsigned(c.layers.size()));
    for (unsigned j = 0; j < c.layers.size(); ++j)
        stage.SetTextureName(j, c.layers[j]);
    // Comes before the stage and the draw, which may then override single states for their case.
    material.Apply();
    if (c.pass == Pass::Post)
        DrawBlurPass(c, stage);
    else
        DrawSphere(c, stage, sphere, loopedLights);
    core.TQEndRender(false, nullptr);
    std::vector<std::uint8_t> rgba;
    // A failed readback is recorded but does not stop the test; the comparison that follows then
    // works on whatever was returned.
    EXPECT_GE(core.TQReadBackBuffer(gfx::ReadbackFormat::Rgba, rgba), 0);
    return rgba;
}

// Returns the biggest gap between two bytes at the same place. Different sizes give 256, one more
// than two bytes can differ by, so they fail any upper limit used on the result. The casts to int
// keep the subtraction from wrapping.
int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// Draws each case with the default of three looped lights and compares it with its own golden
// picture.
TEST_F(BuiltInShaderTest, EveryPairDrawsWhatItsNamePromises)
{
    std::set<std::string> covered;
    for (const Case& c : kCases)
        covered.insert(c.name);
    // A pair added to the table without a case makes the numbers differ. With the lookup of each
    // name in the loop, this shows that cases and table cover the same pairs.
    EXPECT_EQ(covered.size(), quarn::BuiltInShaders().size());
    RegisterTestTextures();
    const Sphere sphere;
    core.SetClearColor(0xFF182028u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(quarn::FindBuiltInShader(c.name), nullptr);
        const std::vector<std::uint8_t> rgba = Picture(c, sphere);
        std::string name = c.name;
        std::string message;
        // Dropping the last four characters removes .vsh, so blur.vsh is compared with
        // shader_blur.
        EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("shader_" + name.substr(0, name.size() - 4), kSize,
                                                       kSize, rgba, 2, &message))
            << message;
    }
}

// The diffuse shader for n lights draws what the looping program draws when i0 counts n
// lights; each further light changes the picture.
TEST_F(BuiltInShaderTest, TheDiffuseShaderPerLightCountLightsWhatTheLoopCounts)
{
    RegisterTestTextures();
    const Sphere sphere;
    core.SetClearColor(0xFF182028u);
    const std::vector<const char*> textured = {kChecker};
    // Holds the picture with one light less; it is empty in the first round, when there is nothing
    // to compare with.
    std::vector<std::uint8_t> fewer;
    for (int lights = 1; lights <= kLightCount; ++lights) {
        SCOPED_TRACE(lights);
        // Kept in a local because the case below stores only its character pointer.
        const std::string name = quarn::ShaderManager::GetDiffuseShaderName(lights);
        const std::vector<std::uint8_t> fixed = Picture({name.c_str(), Pass::Alpha, textured}, sphere);
        const std::vector<std::uint8_t> looped =
            Picture({"amb_diffuse.vsh", Pass::Alpha, textured}, sphere, lights);
        // One step per channel is allowed for rounding, since the two programs add up the lights
        // in different code.
        EXPECT_LE(LargestDifference(fixed, looped), 1);
        if (!fewer.empty()) {
            // Guards against a false pass: if both programs ignored the light count, they would
            // still agree with each other, but the picture would not change from round to round.
            EXPECT_GT(LargestDifference(fixed, fewer), 8);
        }
        fewer = fixed;
    }
}

} // namespace

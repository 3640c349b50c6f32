// The effect files in effects/ (see effects/README.md), written the way effect files for
// Direct3D 9 were written: each loads, every technique that should work does, and every
// pass of it draws; the texture functions fill their textures.
#include "FullQuad.h"
#include "GfxTestSupport.h"

#include "platform/fx/Effect.h"
#include "platform/fx/TextureShader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pallomir::fx {
namespace {

const std::string kDirectory = std::string(PALLOMIR_SOURCE_DIR) + "/tests/platform/fx/effects/";

// Doubles as the include callback of the compile options, so files named by #include are looked up
// in the same directory. A missing file gives false and leaves bytes untouched.
bool ReadEffectFile(const std::string& name, std::string& bytes)
{
    std::ifstream file(kDirectory + name, std::ios::binary);
    if (!file) return false;
    std::stringstream contents;
    contents << file.rdbuf();
    bytes = contents.str();
    return true;
}

// One effect file per test run; the listed techniques are expected to fail while the rest of the
// file still loads.
struct FileCase {
    const char* file;
    std::vector<std::string> broken; // techniques that cannot work here (assembly)
};

class EffectFiles : public ::testing::TestWithParam<FileCase> {};

INSTANTIATE_TEST_SUITE_P(Files, EffectFiles,
                         ::testing::Values(FileCase{"Lighting.fx", {}}, FileCase{"PostEffects.fx", {}},
                                           FileCase{"TextureFunctions.fx", {"MarbleAssembly"}}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut off: "Lighting.fx" becomes
                             // "Lighting".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Textures for the texture parameters: those with a function are made by it, the others
// are plain white.
void MakeTextures(gfx::Device& device, Effect& effect, std::vector<std::unique_ptr<gfx::Texture>>& textures)
{
    for (int p = 0; p < effect.ParameterCount(); ++p) {
        // Parameters of other types are left alone here; the matrices are set by the caller.
        if (effect.Parameter(p).type.base != EffectValueType::Base::Texture) continue;
        const EffectAnnotation* function = effect.FindAnnotation(p, "function");
        const EffectAnnotation* type = effect.FindAnnotation(p, "ResourceType");
        if (!function) {
            textures.push_back(
                gfx::test::MakeTexture(device, 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF)));
        } else {
            const bool cube = type && type->value == "3D"; // the engine's name for its cube textures
            textures.push_back(
                cube ? device.CreateCubeTexture(16, 1, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED)
                     : device.CreateTexture(32, 32, 0, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED));
            std::string errors;
            auto shader = effect.CreateTextureShader(function->value, errors);
            // A fatal failure only leaves this function, so the caller wraps the call in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE(shader) << errors;
            ASSERT_TRUE(shader->Fill(*textures.back(), errors)) << errors;
        }
        // The vector owns the texture and the effect is given a plain pointer, so the vector must
        // be kept while the effect draws.
        effect.SetTexture(p, textures.back().get());
    }
}

TEST_P(EffectFiles, LoadCompileEveryPassAndDraw)
{
    std::string source;
    ASSERT_TRUE(ReadEffectFile(GetParam().file, source));
    auto device = gfx::test::MakeDevice(16, 16);
    ASSERT_TRUE(device);
    EffectCompileOptions options;
    options.fileName = GetParam().file;
    options.include = ReadEffectFile;
    std::string errors;
    auto effect = Effect::Create(*device, source, errors, options);
    ASSERT_TRUE(effect) << errors;
    // Create succeeds even with a broken technique, and its error text names the technique and
    // pass, so the text is searched although the effect is valid.
    for (const std::string& broken : GetParam().broken)
        EXPECT_THAT(errors, ::testing::HasSubstr("technique " + broken + ", pass"));

    const gfx::Matrix identity;
    for (int p = 0; p < effect->ParameterCount(); ++p)
        if (effect->Parameter(p).type.IsMatrix()) effect->SetMatrix(p, identity);
    std::vector<std::unique_ptr<gfx::Texture>> textures;
    ASSERT_NO_FATAL_FAILURE(MakeTextures(*device, *effect, textures));
    // The six values not listed are zero, so the weights add up to 1 and a weighted sum keeps its
    // brightness.
    const float weights[8] = {0.5f, 0.5f};
    effect->SetFloats(effect->FindParameter("SampleWeights"), weights, 8);

    DeviceStateSink sink(*device);
    int drawn = 0;
    for (int t = 0; t < effect->TechniqueCount(); ++t) {
        const bool broken = std::find(GetParam().broken.begin(), GetParam().broken.end(),
                                      effect->Technique(t).name) != GetParam().broken.end();
        EXPECT_EQ(effect->ValidateTechnique(t), !broken) << effect->Technique(t).name;
        // A technique that is expected to fail has been checked by now and cannot be drawn, so it
        // is skipped.
        if (!effect->ValidateTechnique(t)) continue;
        ASSERT_TRUE(effect->SetTechnique(t));
        const unsigned passes = effect->Begin();
        for (unsigned pass = 0; pass < passes; ++pass) {
            // Clearing to opaque black before each pass means that a different colour at the
            // centre, pixel (8, 8) of 16 x 16, can come only from that pass and not from an
            // earlier one.
            device->Clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
            ASSERT_TRUE(effect->BeginPass(pass, sink));
            ASSERT_EQ(test::DrawFullQuad(*device), gfx::S_OK_RESULT) << device->LastError();
            effect->EndPass();
            EXPECT_NE(gfx::test::PixelAt(gfx::test::ReadBack(*device), 16, 8, 8), 0xFF000000u)
                << effect->Technique(t).name << " drew nothing";
            ++drawn;
        }
        effect->End();
    }
    // A file without techniques would skip the loop and pass without having tested a thing.
    EXPECT_GT(drawn, 0);
}

TEST(EffectFilesArrays, EveryShaderOfAnArrayDraws)
{
    std::string source;
    ASSERT_TRUE(ReadEffectFile("Lighting.fx", source));
    auto device = gfx::test::MakeDevice(16, 16);
    ASSERT_TRUE(device);
    EffectCompileOptions options;
    options.include = ReadEffectFile;
    std::string errors;
    auto effect = Effect::Create(*device, source, errors, options);
    ASSERT_TRUE(effect) << errors;
    const gfx::Matrix identity;
    // Found by semantic, so the test does not depend on what the file calls its matrices.
    effect->SetMatrix(effect->FindParameterBySemantic("WorldViewProjection"), identity);
    effect->SetMatrix(effect->FindParameterBySemantic("World"), identity);
    DeviceStateSink sink(*device);
    effect->SetTechnique(effect->FindTechnique("RenderSceneWithTexture"));
    std::vector<gfx::Shader*> programs;
    for (int lights = 0; lights < 3; ++lights) {
        // The light count picks the element of the shader array, so it has to be set before the
        // pass begins and its shaders are chosen.
        effect->SetInt(effect->FindParameter("g_nNumLights"), lights);
        effect->Begin();
        ASSERT_TRUE(effect->BeginPass(0, sink));
        ASSERT_EQ(test::DrawFullQuad(*device), gfx::S_OK_RESULT) << device->LastError();
        // Read before EndPass, while the shader of this pass is still the one on the device.
        programs.push_back(device->GetVertexShader());
        effect->EndPass();
    }
    // Different programs for 0, 1 and 2 lights show that the index was evaluated again for each
    // pass and not fixed at the first one.
    EXPECT_NE(programs[0], programs[1]);
    EXPECT_NE(programs[1], programs[2]);
}

} // namespace
} // namespace pallomir::fx

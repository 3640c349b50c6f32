// Effect files written by others (effects/wildmagic, see effects/README.md): each loads
// through an FX material with every technique working, every pass compiled, and draws the
// lit, textured sphere against tests/golden/fxmaterial_wildmagic_*.png.
#include "FXMaterialScene.h"

#include "platform/fx/Effect.h"
#include "platform/gfx/Shader.h"

#include <vector>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;

namespace {

struct FileCase {
    const char* file;
    const char* golden;
    std::vector<const char*> textures; // texture parameters, given the test textures in order
};

const FileCase kFiles[] = {
    {"WildMagicDLight2MatTex.fx", "wildmagic_dlight2mattex", {"baseTexture"}},
    {"WildMagicLightPointPerPixel.fx", "wildmagic_lightpointperpixel", {}},
    {"WildMagicTexture2ColorBlend.fx", "wildmagic_texture2colorblend", {"first", "second"}},
};

using FXMaterialFilesTest = FXMaterialFixture;

TEST_F(FXMaterialFilesTest, EffectFilesByOthersLoadCompileEveryPassAndDraw)
{
    const char* const textures[] = {kChecker, kPicture};
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.file);
        quarn::fx::FXMaterial material(c.file);
        ASSERT_NO_THROW(material.Load(c.file));
        pallomir::fx::Effect& effect = *material.GetEffect();
        for (int t = 0; t < material.GetTechniqueCount(); ++t)
            EXPECT_TRUE(material.GetTechnique(t).valid) << material.GetTechniqueName(t);
        for (const pallomir::fx::CompiledProgram& program : effect.Compilation().Programs())
            EXPECT_TRUE(program.result.ok) << program.entryPoint << ": " << program.result.errors;
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            auto* texture =
                dynamic_cast<quarn::fx::TextureFXParameter*>(material.FindParameter(c.textures[i]));
            ASSERT_NE(texture, nullptr) << c.textures[i];
            texture->GetObject() = textures[i % 2];
        }
        // Wild Magic multiplies matrix × column vector and hands the world matrix to its
        // pixel programs: the transposes of the engine's row-vector matrices.
        const quarn::fx::FXDrawContext context = SphereContext(1);
        effect.SetMatrix(effect.FindParameter("PVWMatrix"),
                         Transposed(context.world * context.view * context.projection));
        if (const int world = effect.FindParameter("WMatrix"); world >= 0)
            effect.SetMatrix(world, Transposed(context.world));
        const std::vector<std::uint8_t> picture = DrawSphere(material, context);
        std::string message;
        EXPECT_TRUE(Golden(c.golden, picture, message)) << message;
        // The sphere covers the middle of the picture.
        const std::size_t middle = (kFxSize / 2 * kFxSize + kFxSize / 2) * 4;
        EXPECT_NE(
            std::vector<std::uint8_t>(picture.begin() + long(middle), picture.begin() + long(middle) + 3),
            (std::vector<std::uint8_t>{0x18, 0x20, 0x28}));
    }
}

} // namespace

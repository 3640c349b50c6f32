/*
 * Checks loading, registration, alpha maps and built-in textures on a real offscreen device. The
 * file tests copy a picture into the test's directory, request it from the manager by its bare
 * name, and compare what it draws with what the software decoder makes of the same data. Pictures
 * built in code enter through Make, and results that must be checked value by value come back
 * through ReadBack. The manager is shared state that the fixture releases after each test, so
 * counts and sizes start afresh. The start-up test stays outside the fixture because the engine
 * does its own initialisation.
 */
#include "TextureReadback.h"
#include "support/OffscreenParameters.h"

#include "Data/Color.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "engine/Engine.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/CubeTexture.h"
#include "engine/resources/TQTextureImages.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Texture.h"
#include "platform/image/TQDxt.h"
#include "platform/image/TQImageDecoder.h"
#include "platform/image/TQPixelConversion.h"

#include "support/ExceptionText.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>

using namespace quarn;
using namespace pallomir::test;
namespace img = Tolvark::Platform;
namespace gfx = pallomir::gfx;
using Tolvark::Data::CTQString;

namespace {

class TextureTest : public EngineFixture {
protected:
    // Bound while the test object is constructed, which is before SetUp starts the device. It must
    // not be used once TearDown has released the manager.
    TextureManager& manager = TextureManager::Instance();
};

// Level 0 of a data file as the software decoder sees it, expanded to 32 bits.
std::vector<std::uint8_t> Reference(const char* file)
{
    // Reads the source data rather than the copy in the test's directory, so a test may delete or
    // overwrite its copy and still compare against the right picture.
    const std::string bytes = ReadFile(SourcePath(std::string("tests/engine/resources/data/") + file));
    img::TQImageResult decoded = img::TQDecodeImage(bytes.data(), bytes.size());
    EXPECT_TRUE(decoded.Ok()) << decoded.error;
    // DrawTexture returns four bytes per pixel whatever format the texture has, so grey and DXT
    // pictures must be widened before the two can be compared.
    img::TQImageResult argb = img::TQConvertToArgb(decoded.image);
    EXPECT_TRUE(argb.Ok()) << argb.error;
    return argb.image.Surface(0, 0).bytes;
}

// A texture made from pixels and registered under a name.
ITexture* Make(TextureManager& manager, const char* name, const img::CTQImage& image)
{
    auto texture = std::make_unique<Texture>(CTQString(name));
    EXPECT_TRUE(texture->CreateFromImage(image));
    // Ownership passes to the manager here. The returned pointer is only borrowed and lasts no
    // longer than the entry.
    return manager.RegisterRessource(std::move(texture), false);
}

// Fetches the stored level 0 without drawing it, so format and alpha can be checked directly. The
// device texture is dereferenced, so the texture must have one.
img::CTQImage ReadBack(ITexture& texture)
{
    img::CTQImage image;
    EXPECT_TRUE(TQReadLevel0(*texture.GetDeviceTexture(), image));
    return image;
}

} // namespace

TEST_F(TextureTest, EveryFormatLoadsAndDrawsAsTheFileHoldsIt)
{
    // On a device without compressed formats the DXT files are expected as A8R8G8B8 instead, with
    // the same sides and levels.
    const bool dxt = Core::Instance().GetDevice()->Caps().compressedDxt;
    const std::uint32_t dxtFormat[3] = {gfx::TQFMT_DXT1, gfx::TQFMT_DXT3, gfx::TQFMT_DXT5};
    // The ordinary pictures get a full chain down to 1x1: side 16 makes 16, 8, 4, 2, 1, which is 5
    // levels. The DDS files are expected to have 2 levels, where a full chain from 8 would have 4.
    const struct {
        const char* file;
        std::uint32_t format, side, levels;
        int tolerance; // the driver decodes DXT blocks with its own rounding
    } cases[] = {
        {"pattern.png", gfx::TQFMT_A8R8G8B8, 4, 3, 0},
        {"pattern.tga", gfx::TQFMT_A8R8G8B8, 4, 3, 0},
        {"pattern.bmp", gfx::TQFMT_X8R8G8B8, 4, 3, 0},
        {"smooth.jpg", gfx::TQFMT_X8R8G8B8, 16, 5, 0},
        {"grey.png", gfx::TQFMT_L8, 8, 4, 0},
        {"blocks_dxt1.dds", dxt ? dxtFormat[0] : gfx::TQFMT_A8R8G8B8, 8, 2, 2},
        {"blocks_dxt3.dds", dxt ? dxtFormat[1] : gfx::TQFMT_A8R8G8B8, 8, 2, 2},
        {"blocks_dxt5.dds", dxt ? dxtFormat[2] : gfx::TQFMT_A8R8G8B8, 8, 2, 2},
    };
    for (const auto& c : cases) {
        // Adds the file name to each failure message, as all cases share the same checks.
        SCOPED_TRACE(c.file);
        CopyData(c.file);
        ASSERT_TRUE(manager.RequestRessource(c.file));
        ITexture* texture = manager.GetRessource(c.file);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetDeviceTexture(), nullptr);
        EXPECT_FALSE(texture->IsCube());
        EXPECT_EQ(texture->GetFormat(), c.format);
        EXPECT_EQ(texture->GetWidth(), c.side);
        EXPECT_EQ(texture->GetHeight(), c.side);
        EXPECT_EQ(texture->GetLevels(), c.levels);
        // The target has the size of level 0, so pixels and texels pair up one to one and the two
        // byte arrays have equal length.
        EXPECT_LE(MaxDifference(DrawTexture(*texture, c.side, c.side), Reference(c.file)), c.tolerance);
    }
    // 2D DDS files are no failure: they are said to be 2D, not logged as broken cubes.
    EXPECT_EQ(Log("Error.log").find("cube texture"), std::string::npos);
    EXPECT_NE(
        Log("Info.log").find("[quarn][texture]: blocks_dxt5.dds holds no cube map; loaded as 2D texture."),
        std::string::npos);
}

TEST_F(TextureTest, SidesRoundUpToPowersOfTwoAndTheSizeCountsEveryLevel)
{
    CopyData("odd.png");
    ASSERT_TRUE(manager.RequestRessource("odd.png"));
    ITexture* texture = manager.GetRessource("odd.png");
    EXPECT_EQ(texture->GetWidth(), 8u);
    EXPECT_EQ(texture->GetHeight(), 4u);
    EXPECT_EQ(texture->GetLevels(), 4u); // 8x4, 4x2, 2x1, 1x1
    // 43 texels of four bytes each make 172 bytes.
    EXPECT_EQ(texture->GetSize(), (32u + 8u + 2u + 1u) * 4u);
    // odd.png is the only entry in this test, so the manager's total has to equal its size.
    EXPECT_EQ(manager.GetTotalSize(), texture->GetSize());
}

TEST_F(TextureTest, CubeMapsLoadEveryFace)
{
    CopyData("cube.dds");
    ASSERT_TRUE(manager.RequestRessource("cube.dds"));
    ITexture* cube = manager.GetRessource("cube.dds");
    ASSERT_TRUE(cube->IsCube());
    EXPECT_EQ(cube->GetWidth(), 4u);
    EXPECT_EQ(cube->GetLevels(), 3u);
    const std::string bytes = ReadFile("cube.dds");
    const img::TQImageResult decoded = img::TQDecodeImage(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.Ok());
    // The same number picks the face to draw and the face of the decoded file, so both must use
    // one face order; a swapped or mirrored face shows up as unequal bytes. The comparison is
    // exact and without conversion, which needs surfaces already stored as blue, green, red,
    // alpha.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(DrawTexture(*cube, 4, 4, face), decoded.image.Surface(std::uint32_t(face), 0).bytes)
            << face;
}

TEST_F(TextureTest, TheSameNameLoadsOnce)
{
    CopyData("pattern.png");
    ASSERT_TRUE(manager.RequestRessource("pattern.png"));
    ITexture* first = manager.GetRessource("pattern.png");
    // With the file gone, a second read from disk would fail, so the next request can only succeed
    // through the registered entry.
    std::filesystem::remove("pattern.png");
    EXPECT_TRUE(manager.RequestRessource("pattern.png"));
    EXPECT_EQ(manager.GetRessource("pattern.png"), first);
    EXPECT_EQ(manager.GetCount(), 1u);
}

TEST_F(TextureTest, AReleasedTextureLeavesNoStageHoldingIt)
{
    CopyData("pattern.png");
    CopyData("pattern.bmp");
    ASSERT_TRUE(manager.RequestRessource("pattern.png"));
    Core& core = Core::Instance();
    // Stage 3 is bound through the core but checked on the device below, so the test sees what is
    // really bound and not only what the core remembers.
    core.TQSetTexture(3, manager.GetRessource("pattern.png")->GetDeviceTexture());
    manager.RemoveRessource("pattern.png");
    EXPECT_EQ(core.GetDevice()->GetTexture(3), nullptr);
    // Whatever now lives where the old texture lived is bound for real.
    ASSERT_TRUE(manager.RequestRessource("pattern.bmp"));
    gfx::Texture* next = manager.GetRessource("pattern.bmp")->GetDeviceTexture();
    // The new texture may get the address of the freed one. If the core still remembered that
    // address for stage 3, comparing pointers would make this call look like a repeat, and the
    // stage would stay empty.
    core.TQSetTexture(3, next);
    EXPECT_EQ(core.GetDevice()->GetTexture(3), next);
}

TEST_F(TextureTest, MissingAndBrokenFilesAreLoggedAndNeverThrow)
{
    // The first file has the real eight-byte PNG signature and the second the four bytes that open
    // a DDS file, so the first bytes alone do not give them away; the failure comes from what
    // follows.
    WriteFile("broken.png", "\x89PNG\r\n\x1a\nnot really");
    WriteFile("broken.dds", "DDS nonsense");
    // A 2D file stays registered without a device texture, so a later Load may succeed.
    EXPECT_FALSE(manager.RequestRessource("broken.png"));
    ASSERT_TRUE(manager.HasRessource("broken.png"));
    // The entry exists but holds no device texture, so callers have to check for null even after
    // finding a name.
    EXPECT_EQ(manager.GetRessource("broken.png")->GetDeviceTexture(), nullptr);
    EXPECT_FALSE(manager.RequestRessource("missing.jpg"));
    // A cube name that does not load leaves no entry.
    EXPECT_FALSE(manager.RequestRessource("missing.dds"));
    EXPECT_FALSE(manager.RequestRessource("broken.dds"));
    EXPECT_FALSE(manager.HasRessource("missing.dds"));
    EXPECT_FALSE(manager.HasRessource("broken.dds"));

    const std::string errors = Log("Error.log");
    EXPECT_NE(errors.find("[quarn][texture]: Failed to create texture broken.png from file: "),
              std::string::npos);
    EXPECT_NE(errors.find("[quarn][texture]: Could not load texture missing.jpg: "), std::string::npos);
    EXPECT_NE(errors.find("Failed to create cube texture from file missing.dds."), std::string::npos);

    // The file appears fixed: the registered texture loads now, and a texture that loaded
    // keeps its picture when the file breaks afterwards.
    CopyData("pattern.png");
    // broken.png still exists from the start of the test, so without the overwrite option the copy
    // would fail.
    std::filesystem::copy_file("pattern.png", "broken.png",
                               std::filesystem::copy_options::overwrite_existing);
    ITexture* repaired = manager.GetRessource("broken.png");
    ASSERT_TRUE(repaired->Load());
    // Another read would now fail on this text. That Load returns true and the picture still
    // equals pattern.png shows that a loaded texture does not go back to its file.
    WriteFile("broken.png", "garbage");
    EXPECT_TRUE(repaired->Load());
    EXPECT_EQ(MaxDifference(DrawTexture(*repaired, 4, 4), Reference("pattern.png")), 0);
}

TEST_F(TextureTest, AlphaMapOfASmallMaskOverALargeImageSamplesEachMaskTexelTwice)
{
    img::CTQImage image(img::TQFMT_A8R8G8B8, 512, 512), mask(img::TQFMT_L8, 256, 256);
    for (std::uint32_t y = 0; y < 512; ++y)
        for (std::uint32_t x = 0; x < 512; ++x) {
            // Bytes lie in the order blue, green, red, alpha. The coordinates wrap at 256, so
            // column 300 stores 44 in blue.
            std::uint8_t* p = image.Surface().Row(y) + x * 4;
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x ^ y), p[3] = 255;
            // The mask has a quarter of the image's area; the test on x and y keeps the writes
            // inside it.
            if (x < 256 && y < 256) mask.Surface().Row(y)[x] = std::uint8_t(x * 7 + y * 3);
        }
    ITexture* diffuse = Make(manager, "image.png", image);
    ITexture* alpha = Make(manager, "mask.png", mask);
    ITexture* combined = manager.CreateAlphaMap(diffuse, alpha, Color(0, 0, 0, 0));
    ASSERT_NE(combined, nullptr);
    // Mask name, diffuse name and suffix joined without a separator.
    EXPECT_EQ(combined->GetName().Str(), "mask.pngimage.png_AUTOGENALPHA");
    EXPECT_EQ(combined->GetWidth(), 512u);
    // The sources gave their device textures back; they load again when asked.
    EXPECT_FALSE(diffuse->IsLoaded());
    EXPECT_FALSE(alpha->IsLoaded());

    const img::CTQImage result = ReadBack(*combined);
    // Fatal on a mismatch, because the loop below steps four bytes per pixel and would misread any
    // other layout.
    ASSERT_EQ(result.GetFormat(), img::TQFMT_A8R8G8B8);
    // The neighbours 0 and 1, then 2 and 3, must share a mask texel in pairs, while 510 and 511
    // reach the last one, 255.
    for (std::uint32_t y : {0u, 1u, 2u, 3u, 301u, 511u})
        for (std::uint32_t x : {0u, 1u, 2u, 77u, 510u, 511u}) {
            const std::uint8_t* p = result.Surface().Row(y) + x * 4;
            EXPECT_EQ(p[0], std::uint8_t(x));
            EXPECT_EQ(p[2], std::uint8_t(x ^ y));
            // Mask step is 256 / 512 = 0.5, so x / 2 and y / 2 pick the texel. At x = 77, y = 3
            // that is (38, 1): 38 * 7 + 1 * 3 = 269, which wraps to 13.
            EXPECT_EQ(p[3], std::uint8_t((x / 2) * 7 + (y / 2) * 3)) << x << "," << y;
        }
    const std::string info = Log("Info.log");
    EXPECT_NE(
        info.find("[quarn][texture]: Trying to create alphamap with diffuse image.png and alphamap mask.png"),
        std::string::npos);
    EXPECT_NE(info.find("[quarn][texture]: stepw=0.5, steph=0.5"), std::string::npos);
    EXPECT_NE(info.find("[quarn][texture]: Applied alpha, trying to unlock and release."), std::string::npos);

    // The same pair again is the cached texture, and says so.
    EXPECT_EQ(manager.CreateAlphaMap(diffuse, alpha, Color(0, 0, 0, 0)), combined);
    EXPECT_NE(Log("Info.log")
                  .find("[quarn][texture]: Alphamap with diffuse image.png and alpha mask.png has "
                        "already been created. Fetching tex again."),
              std::string::npos);
}

TEST_F(TextureTest, MaskWithoutDiffuseIsBlackWithInvertedAlphaAndAMaskOnItselfTakesTheColour)
{
    CopyData("grey.png");
    ASSERT_TRUE(manager.RequestRessource("grey.png"));
    ITexture* mask = manager.GetRessource("grey.png");
    // Without a diffuse texture the colour argument has no effect: white is passed, yet black is
    // expected below.
    ITexture* alone = manager.CreateAlphaMap(nullptr, mask, Color(1, 1, 1, 1));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetName().Str(), "grey.png_AUTOGENALPHA");
    // Passing one texture as both diffuse and mask selects the tinted case: the colour fills every
    // pixel and the mask goes into alpha uninverted. The name differs from the one above, so both
    // results can be registered together.
    ITexture* tinted = manager.CreateAlphaMap(mask, mask, Color(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetName().Str(), "grey.pnggrey.png_AUTOGENALPHA");

    const img::CTQImage black = ReadBack(*alone), colour = ReadBack(*tinted);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            // The pattern stored in grey.png. Its largest value is 7 * 32 + 7 * 4 = 252, so the
            // remainder never changes it. At x = 2, y = 3 it is 76, which gives alpha 179 alone
            // and 76 tinted.
            const std::uint8_t grey = std::uint8_t((x * 32 + y * 4) % 256);
            const std::uint8_t* b = black.Surface().Row(y) + x * 4;
            // The OR is 0 only if all three colour bytes are 0.
            EXPECT_EQ(b[0] | b[1] | b[2], 0);
            EXPECT_EQ(b[3], 255 - grey);
            const std::uint8_t* c = colour.Surface().Row(y) + x * 4;
            EXPECT_EQ(c[2], 255);
            // Colour parts are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 127,
            // 0.25 gives 63.75 and so 63.
            EXPECT_EQ(c[1], 127);
            EXPECT_EQ(c[0], 63);
            EXPECT_EQ(c[3], grey);
        }
    EXPECT_NE(Log("Info.log")
                  .find("[quarn][texture]: Trying to create alphamap with diffuse <no diffuse> and "
                        "alphamap grey.png"),
              std::string::npos);
}

TEST_F(TextureTest, AlphaMapOfATextureWithoutPixelsThrowsItsText)
{
    // The failed request is wanted here: a 2D name stays registered, which yields a texture object
    // without pixels for the call below.
    EXPECT_FALSE(manager.RequestRessource("nothing.png"));
    ITexture* missing = manager.GetRessource("nothing.png");
    EXPECT_EQ(Failure([&] { manager.CreateAlphaMap(nullptr, missing, Color()); }),
              "[quarn][texture]: Failed to retrieve surface level from texture...");
    // A leftover entry would be found as an already created alpha map by the next call with the
    // same mask.
    EXPECT_FALSE(manager.HasRessource("nothing.png_AUTOGENALPHA"));
}

TEST_F(TextureTest, EmptyTexturesNormalizationCubeAndTheLoaderPicture)
{
    EXPECT_TRUE(manager.CreateEmptyTexture("<blank>", 16, 8));
    // A name in use is refused whatever the size asked for; the width of 16 checked below shows
    // that the first texture was kept.
    EXPECT_FALSE(manager.CreateEmptyTexture("<blank>", 4, 4));
    ITexture* blank = manager.GetRessource("<blank>");
    EXPECT_EQ(blank->GetFormat(), gfx::TQFMT_A8R8G8B8);
    EXPECT_EQ(blank->GetLevels(), 1u);
    EXPECT_EQ(blank->GetWidth(), 16u);

    // A local object that the manager does not know. It is destroyed at the end of the test body,
    // before TearDown shuts the device down.
    CubeTexture normalization("QuarnNormalizationCuBemap");
    normalization.MakeNormalizationCubeMap();
    EXPECT_EQ(normalization.GetWidth(), 256u);
    // 256 halves eight times to reach 1, which makes 9 levels.
    EXPECT_EQ(normalization.GetLevels(), 9u);
    // The centre of each face points along its axis: +X is red, -Y has green at 0, and so on.
    const std::uint8_t expected[6][3] = {{127, 127, 255}, {127, 127, 0},   {127, 255, 127},
                                         {127, 0, 127},   {255, 127, 127}, {0, 127, 127}};
    for (int face = 0; face < 6; ++face) {
        // In a 1x1 target the single pixel samples the middle of the face, so the direction is the
        // axis itself. Components from -1 to 1 map to 0 to 255, with 0 near 127, and the expected
        // rows are in blue, green, red order. With 256 texels per side none lies exactly on the
        // centre, hence the small tolerance.
        const std::vector<std::uint8_t> pixels = DrawTexture(normalization, 1, 1, face);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pixels[std::size_t(i)], expected[face][i], 2) << face << ":" << i;
        EXPECT_EQ(pixels[3], 255);
    }

    ASSERT_TRUE(manager.RegisterLoaderPicture());
    ITexture* loader = manager.GetRessource("<INTERNAL>loader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetWidth(), 1024u);
    EXPECT_EQ(loader->GetHeight(), 1024u);
    loader->Unload();
    EXPECT_NE(loader->GetDeviceTexture(), nullptr); // it reloads from the picture built in
}

// The start-up makes the managers and, last, the built-in shader pairs with the cube map
// they sample; the shut-down releases them.
TEST(EngineStartUp, MakesTheManagersAndBuiltInShadersAndReleasesThem)
{
    const quarn::D3DPresentParameters parameters =
        pallomir::test::OffscreenParameters(32, 20, quarn::TQFMT_X8R8G8B8);
    // Init brings up the core and both managers by itself, which is why this test does not use the
    // fixture.
    quarn::Engine engine;
    ASSERT_EQ(engine.Init(nullptr, parameters), S_OK);
    // Fatal checks, since the pointers are dereferenced below.
    ASSERT_NE(GetTextureManager(), nullptr);
    ASSERT_NE(quarn::GetShaderManager(), nullptr);
    EXPECT_EQ(quarn::GetShaderManager()->GetShaderCount(), 34u);
    EXPECT_TRUE(GetTextureManager()->HasRessource(quarn::ShaderManager::kNormalizationCubeMapName));
    // Called explicitly while the engine object still exists, so that the two getters can be seen
    // to return null afterwards.
    engine.Shutdown();
    EXPECT_EQ(GetTextureManager(), nullptr);
    EXPECT_EQ(quarn::GetShaderManager(), nullptr);
}

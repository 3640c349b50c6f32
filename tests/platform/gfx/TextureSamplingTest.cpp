/*
 * Fills textures with known texels, draws them on a quad or a point sprite, and compares the
 * pixels read back. UseTexture sets up the stage so that colour and alpha come from the texture
 * alone; tests then adjust filters or address modes where they need to. Texels are written through
 * a lock or MakeTexture, and a lock has to be released before the texture is drawn. Along the way
 * the tests pin down the coordinate origin, texel centres, mip levels, channel layouts and
 * compressed blocks. The cube texture is checked through its surfaces only, without drawing.
 */
#include "GfxTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stb_dxt.h>

namespace pallomir::gfx::test {

namespace {

// Sets the minifying and magnifying filters but leaves the mip filter alone, so a test that
// depends on mip levels sets that itself. Point filtering is the default because it returns texels
// unmixed.
void UseTexture(Device& device, Texture* texture, uint32_t filter = TEXF_POINT)
{
    device.SetTexture(0, texture);
    device.SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device.SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device.SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device.SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    device.SetSamplerState(0, SAMP_MINFILTER, filter);
    device.SetSamplerState(0, SAMP_MAGFILTER, filter);
    device.SetRenderState(RS_LIGHTING, 0);
    device.SetRenderState(RS_CULLMODE, CULL_NONE);
}

// Row by row from the top: red, green, then blue, white. Four different corners make any flip or
// rotation show up.
const std::vector<uint32_t> kCorners = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

} // namespace

TEST(GfxTexture, CoordinateOriginIsTheTopLeftTexel)
{
    auto device = MakeDevice(4, 4);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(*device, 2, 2, kCorners);
    ASSERT_TRUE(texture);
    UseTexture(*device, texture.get());
    // Each texel covers a block of 2x2 pixels, so the four corner pixels show one texel each.
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 3), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 3), 0xFFFFFFFFu);
}

TEST(GfxTexture, LinearFilterOnTexelCentresCopiesExactly)
{
    // A quad of the texture's size with coordinates 0..1 hits every texel centre, so even
    // linear filtering reproduces the texture: the half-pixel conventions of positions and
    // texture coordinates agree.
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    std::vector<uint32_t> texels(64);
    // Along a row blue climbs by 32 per texel; down a column red climbs and green falls by 32. A
    // sampling error of half a texel would shift a channel by about 16, far beyond the tolerance
    // of 1.
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000 | (i * 4) << 16 | ((63 - i) * 4) << 8 | (i % 8) * 32;
    auto texture = MakeTexture(*device, 8, 8, texels);
    ASSERT_TRUE(texture);
    UseTexture(*device, texture.get(), TEXF_LINEAR);
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_LE(ColorDistance(PixelAt(pixels, 8, x, y), texels[y * 8 + x]), 1);
}

TEST(GfxTexture, ReplacedTextureIsSampledAfterTheOldOneIsReleased)
{
    auto device = MakeDevice(2, 2);
    ASSERT_TRUE(device);
    auto first = MakeTexture(*device, 1, 1, {0xFFFF0000});
    UseTexture(*device, first.get());
    DrawStrip(*device, PixelRect(0, 0, 2, 2, 0xFFFFFFFF));
    first.reset(); // GL may hand its name to the next texture
    auto second = MakeTexture(*device, 1, 1, {0xFF00FF00});
    // The new object may sit at the old one's address as well as reuse its GL name, so neither is
    // proof that the binding is still current.
    device->SetTexture(0, second.get());
    DrawStrip(*device, PixelRect(0, 0, 2, 2, 0xFFFFFFFF));
    EXPECT_EQ(PixelAt(ReadBack(*device), 2, 1, 1), 0xFF00FF00u);
}

TEST(GfxTexture, AutomaticMipLevelsFollowLevelZero)
{
    auto device = MakeDevice(1, 1);
    ASSERT_TRUE(device);
    auto texture = device->CreateTexture(4, 4, 1, USAGE_AUTOGENMIPMAP, TQFMT_A8R8G8B8, POOL_MANAGED);
    ASSERT_TRUE(texture);
    // One level was requested, but automatic generation provides the whole chain: 4x4, 2x2 and
    // 1x1.
    EXPECT_EQ(texture->LevelCount(), 3u);
    // A white ring around a black centre: the centre alone at full size, three quarters
    // white once reduced to one texel.
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK_RESULT);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const bool centre = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            // Rows are stepped by the pitch in bytes, since a row may take more room than its four
            // texels.
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch))[x] =
                centre ? 0xFF000000 : 0xFFFFFFFF;
        }
    texture->UnlockRect(0);
    UseTexture(*device, texture.get(), TEXF_LINEAR);
    device->SetSamplerState(0, SAMP_MIPFILTER, TEXF_NONE);
    // The only pixel samples the middle of the texture, where linear filtering averages the four
    // black centre texels. With no mip filter, level 0 is used even though the texture is shrunk.
    DrawStrip(*device, PixelRect(0, 0, 1, 1, 0xFFFFFFFF));
    EXPECT_LE(ColorDistance(PixelAt(ReadBack(*device), 1, 0, 0), 0xFF000000), 2);
    // One pixel now spans four texels, which selects level 2, the single texel. Twelve of sixteen
    // texels are white: 0.75 * 255 is about 191, or 0xBF.
    device->SetSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
    DrawStrip(*device, PixelRect(0, 0, 1, 1, 0xFFFFFFFF));
    EXPECT_LE(ColorDistance(PixelAt(ReadBack(*device), 1, 0, 0), 0xFFBFBFBF), 2);
}

TEST(GfxTexture, AddressModes)
{
    auto device = MakeDevice(8, 2);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(*device, 2, 1, {0xFFFF0000, 0xFF00FF00});
    ASSERT_TRUE(texture);
    UseTexture(*device, texture.get());
    struct Case {
        uint32_t mode;
        uint32_t expected[8];
    } cases[] = {
        {TADDRESS_WRAP,
         {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}},
        {TADDRESS_MIRROR,
         {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000}},
        {TADDRESS_CLAMP,
         {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}},
    };
    for (const Case& c : cases) {
        device->SetSamplerState(0, SAMP_ADDRESSU, c.mode);
        // u runs from 0 to 4 over eight pixels, so pixel x samples u = (x + 0.5) / 2. Pixel 2 has
        // u = 1.25: wrapping gives 0.25, red; mirroring gives 0.75, green; clamping stays on the
        // last texel, green.
        DrawStrip(*device, PixelRect(0, 0, 8, 2, 0xFFFFFFFF, 0, 0, 4, 1));
        const auto pixels = ReadBack(*device);
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(pixels, 8, x, 0), c.expected[x]) << "mode " << c.mode << " x " << x;
    }
}

TEST(GfxTexture, FormatsSampleAsTheirChannelsSay)
{
    auto device = MakeDevice(2, 2);
    ASSERT_TRUE(device);
    struct Case {
        uint32_t format;
        // Bytes are in memory order, lowest first, so a 32-bit texel starts with blue. In the
        // 16-bit case 0x00, 0xF8 is the value 0xF800, whose top five bits are red.
        std::vector<uint8_t> texel;
        // Written as 0xAARRGGBB. Channels a format lacks are filled in: the X8 byte is ignored and
        // alpha reads as 0xFF, A8 gives black, and luminance is copied to red, green and blue.
        uint32_t expected;
    } cases[] = {
        {TQFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
        {TQFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030},
        {TQFMT_A8, {0x40}, 0x40000000},
        {TQFMT_L8, {0x40}, 0xFF404040},
        {TQFMT_A8L8, {0x40, 0x90}, 0x90404040},
        {TQFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
        {TQFMT_A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        auto texture = device->CreateTexture(1, 1, 1, 0, c.format, POOL_MANAGED);
        ASSERT_TRUE(texture) << c.format;
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK_RESULT);
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        texture->UnlockRect(0);
        UseTexture(*device, texture.get());
        DrawStrip(*device, PixelRect(0, 0, 2, 2, 0xFFFFFFFF));
        EXPECT_LE(ColorDistance(PixelAt(ReadBack(*device), 2, 1, 1), c.expected), 1) << "format " << c.format;
    }
}

TEST(GfxTexture, CompressedBlocksUploadAsTheyAre)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    if (!device->Caps().compressedDxt) GTEST_SKIP() << "no compressed texture support";
    // An 8x8 DXT1 texture: four blocks, each one solid colour, the top-left block red.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto texture = device->CreateTexture(8, 8, 1, 0, TQFMT_DXT1, POOL_MANAGED);
    ASSERT_TRUE(texture);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK_RESULT);
    // The pitch counts a row of blocks, not of pixels: two blocks of 8 bytes each.
    EXPECT_EQ(locked.pitch, 16);
    for (int block = 0; block < 4; ++block) {
        uint8_t rgba[16 * 4];
        for (int i = 0; i < 16; ++i) {
            // The compressor expects red first in memory, so the packed colour is taken apart byte
            // by byte.
            rgba[i * 4 + 0] = uint8_t(colours[block] >> 16);
            rgba[i * 4 + 1] = uint8_t(colours[block] >> 8);
            rgba[i * 4 + 2] = uint8_t(colours[block]);
            rgba[i * 4 + 3] = 255;
        }
        // Blocks run left to right, then down. Block 3 is in row 1, column 1, so it starts at byte
        // 16 + 8 = 24.
        uint8_t* out = static_cast<uint8_t*>(locked.bits) + (block / 2) * locked.pitch + (block % 2) * 8;
        // The 0 asks for no alpha block, which gives the 8 bytes of DXT1; with alpha the call
        // would write 16 and overrun the next block.
        stb_compress_dxt_block(out, rgba, 0, STB_DXT_NORMAL);
    }
    texture->UnlockRect(0);
    UseTexture(*device, texture.get());
    DrawStrip(*device, PixelRect(0, 0, 8, 8, 0xFFFFFFFF));
    const auto pixels = ReadBack(*device);
    // DXT1 stores its end colours as 5:6:5, so a small rounding error is allowed. Pixels 1 and 6
    // fall in different blocks on both axes.
    EXPECT_LE(ColorDistance(PixelAt(pixels, 8, 1, 1), colours[0]), 8);
    EXPECT_LE(ColorDistance(PixelAt(pixels, 8, 6, 1), colours[1]), 8);
    EXPECT_LE(ColorDistance(PixelAt(pixels, 8, 1, 6), colours[2]), 8);
    EXPECT_LE(ColorDistance(PixelAt(pixels, 8, 6, 6), colours[3]), 8);
}

TEST(GfxTexture, CubeFacesAndMipLevelsAreSeparateSurfaces)
{
    auto device = MakeDevice(2, 2);
    ASSERT_TRUE(device);
    // A level count of 0 asks for the full chain, 4, 2 and 1, so level 2 is one texel wide.
    auto cube = device->CreateCubeTexture(4, 0, 0, TQFMT_A8R8G8B8, POOL_MANAGED);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->LevelCount(), 3u);
    SurfaceDesc desc;
    ASSERT_EQ(cube->GetLevelDesc(2, &desc), S_OK_RESULT);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_NE(cube->GetCubeMapSurface(CUBEMAP_FACE_NEGATIVE_Z, 1), nullptr);
    // Faces are numbered 0 to 5, so 6 is out of range and yields null.
    EXPECT_EQ(cube->GetCubeMapSurface(6, 0), nullptr);
    EXPECT_NE(cube->GetCubeMapSurface(1, 0), cube->GetCubeMapSurface(0, 0));
    // A depth format is not accepted for an ordinary texture.
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, TQFMT_D24S8, POOL_MANAGED), nullptr);
}

} // namespace pallomir::gfx::test

namespace pallomir::gfx::test {

TEST(GfxTexture, PointSpritesSpanTheTextureTopLeftFirst)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(*device, 2, 2, kCorners);
    ASSERT_TRUE(texture);
    UseTexture(*device, texture.get());
    const float size = 4.0f;
    uint32_t bits;
    // The render state takes a 32-bit integer that carries the float's bit pattern. Converting
    // 4.0f to the integer 4 would pass a different pattern, so the bytes are copied.
    std::memcpy(&bits, &size, 4);
    device->SetRenderState(RS_POINTSIZE, bits);
    device->SetRenderState(RS_POINTSPRITEENABLE, 1);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A size of 4 around 3.5 spans 1.5 to 5.5. Pixel centres lie on whole numbers, so pixels 2 to
    // 5 are covered and 1 and 6 stay black.
    const TlVertex point = {3.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 0};
    device->SetFVF(kTlFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_POINTLIST, 1, &point, sizeof point), S_OK_RESULT)
        << device->LastError();
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 2), kCorners[0]);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 2), kCorners[1]);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 5), kCorners[2]);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 5), kCorners[3]);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 6), 0xFF000000u);
}

} // namespace pallomir::gfx::test

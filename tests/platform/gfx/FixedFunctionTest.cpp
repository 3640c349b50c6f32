/*
 * Checks the colour arithmetic of the fixed-function pipeline: texture stage operations, the
 * cascade from stage to stage, the alpha test, blending, colour write masks and the reuse of
 * programs for repeated state. Each test sets states on a 4x4 device, draws a quad over the whole
 * target and compares pixels with colours worked out by hand, or compares program counts. State
 * carries over between draws, and the drawing helper does not clear, so tests whose result depends
 * on the old target contents clear it first.
 */
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

class GfxFixedFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = MakeDevice(4, 4);
        ASSERT_TRUE(device);
        device->SetRenderState(RS_LIGHTING, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
    }

    // Fills the whole target and returns pixel (1, 1), which can stand for the rest as long as
    // colour and texture are uniform. Nothing is cleared here, so with blending or a colour mask
    // the earlier contents show in the result.
    uint32_t DrawAndRead(uint32_t vertexColour)
    {
        DrawStrip(*device, PixelRect(0, 0, 4, 4, vertexColour));
        return PixelAt(ReadBack(*device), 4, 1, 1);
    }

    std::unique_ptr<Device> device;
};

// One table row: the six settings written to stage 0 and the ARGB colour they must give. The name
// only labels a failure message.
struct StageCase {
    const char* name;
    uint32_t colorOp, colorArg1, colorArg2;
    uint32_t alphaOp, alphaArg1, alphaArg2;
    uint32_t expected;
};

} // namespace

TEST_F(GfxFixedFunction, StageOperations)
{
    const uint32_t texel = 0x80C04020;   // a 0.5, r 0.75, g 0.25, b 0.125
    const uint32_t diffuse = 0x40808080; // a 0.25, rgb 0.5
    const uint32_t factor = 0xFF204060;
    auto texture = MakeTexture(*device, 1, 1, {texel});
    ASSERT_TRUE(texture);
    device->SetTexture(0, texture.get());
    device->SetRenderState(RS_TEXTUREFACTOR, factor);
    // Channels are multiplied as fractions, so modulated red is 192 * 128 / 255 = 96 = 0x60, and
    // the 2x form doubles that back to 0xC0. Add clips 0xC0 + 0x80 to 0xFF, and subtract clips
    // 0x40 - 0x80 to 0. The blend rows compute arg1 * a + arg2 * (1 - a): with the diffuse alpha
    // of about 1/4, red is 48 + 96 = 144 = 0x90.
    const StageCase cases[] = {
        {"select texture", TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE,
         0x80C04020},
        {"select diffuse", TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE,
         0x40808080},
        {"modulate", TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, 0x20602010},
        {"modulate 2x", TOP_MODULATE2X, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE,
         0x80C04020},
        {"add saturates", TOP_ADD, TA_TEXTURE, TA_DIFFUSE, TOP_ADD, TA_TEXTURE, TA_DIFFUSE, 0xC0FFC0A0},
        {"subtract", TOP_SUBTRACT, TA_TEXTURE, TA_DIFFUSE, TOP_SUBTRACT, TA_TEXTURE, TA_DIFFUSE, 0x40400000},
        {"texture factor", TOP_SELECTARG1, TA_TFACTOR, TA_DIFFUSE, TOP_SELECTARG1, TA_TFACTOR, TA_DIFFUSE,
         factor},
        {"complement", TOP_SELECTARG1, TA_TEXTURE | TA_COMPLEMENT, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE,
         TA_DIFFUSE, 0x803FBFDF},
        {"alpha replicate", TOP_SELECTARG1, TA_TEXTURE | TA_ALPHAREPLICATE, TA_DIFFUSE, TOP_SELECTARG1,
         TA_DIFFUSE, TA_DIFFUSE, 0x40808080},
        {"blend texture alpha", TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_TFACTOR, TOP_SELECTARG1, TA_TEXTURE,
         TA_DIFFUSE, 0x80704040},
        {"blend diffuse alpha", TOP_BLENDDIFFUSEALPHA, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE,
         TA_DIFFUSE, 0x80907068},
    };
    // All six settings are rewritten for each row, so nothing from the row before can leak into
    // the next result.
    for (const StageCase& c : cases) {
        device->SetTextureStageState(0, TSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, TSS_COLORARG1, c.colorArg1);
        device->SetTextureStageState(0, TSS_COLORARG2, c.colorArg2);
        device->SetTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
        device->SetTextureStageState(0, TSS_ALPHAARG1, c.alphaArg1);
        device->SetTextureStageState(0, TSS_ALPHAARG2, c.alphaArg2);
        const uint32_t got = DrawAndRead(diffuse);
        EXPECT_LE(ColorDistance(got, c.expected), 2) << c.name << ": got " << std::hex << got;
    }
}

TEST_F(GfxFixedFunction, StagesCascadeAndStopAtTheFirstDisabledOne)
{
    auto red = MakeTexture(*device, 1, 1, {0xFFFF0000});
    auto grey = MakeTexture(*device, 1, 1, {0xFF808080});
    device->SetTexture(0, red.get());
    device->SetTexture(1, grey.get());
    device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetTextureStageState(1, TSS_COLOROP, TOP_MODULATE);
    device->SetTextureStageState(1, TSS_COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(1, TSS_COLORARG2, TA_CURRENT);
    // PixelRect vertices carry a single coordinate set, so stage 1 has to read set 0 as well.
    device->SetTextureStageState(1, TSS_TEXCOORDINDEX, 0);
    // Stage 0 turns white into red; stage 1 takes that as TA_CURRENT and multiplies it by grey,
    // leaving 0x80 in red and 0 in green and blue.
    EXPECT_LE(ColorDistance(DrawAndRead(0xFFFFFFFF), 0xFF800000), 1);
    // The grey texture stays bound. Disabling the operation alone must end the cascade, so the red
    // of stage 0 comes out unchanged.
    device->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    EXPECT_LE(ColorDistance(DrawAndRead(0xFFFFFFFF), 0xFFFF0000), 1);
    // A first stage that modulates with a missing texture passes the vertex colour on.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(DrawAndRead(0xFF336699), 0xFF336699u);
}

TEST_F(GfxFixedFunction, AlphaTestDiscardsByEightBitReference)
{
    // The two alphas, 0 and 1, lie on either side of the reference value 1. Columns 0 and 1 sample
    // the left texel, columns 2 and 3 the right one. The first arguments are left at the device
    // defaults, which have to select the texture for these results.
    auto texture = MakeTexture(*device, 2, 1, {0x00FF0000, 0x0100FF00});
    device->SetTexture(0, texture.get());
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    device->SetRenderState(RS_ALPHAREF, 1);
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFFFFFFFF));
    auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), 0xFF000000u); // alpha 0 never reaches the target
    EXPECT_EQ(PixelAt(pixels, 4, 3, 0), 0x0100FF00u); // alpha 1/255 passes
    device->SetRenderState(RS_ALPHAFUNC, CMP_LESS);
    // Without this clear, column 3 would still hold 0x0100FF00 from the first draw, and the
    // discard under LESS could not be seen.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFFFFFFFF));
    pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), 0x00FF0000u);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 0), 0xFF000000u);
}

TEST_F(GfxFixedFunction, BlendFactorsAndOperations)
{
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    const uint32_t dest = 0xFF204080;
    const uint32_t source = 0x80FF8000; // alpha 128/255
    // With source alpha, green is 128 * 128 / 255 + 64 * 127 / 255 = 64 + 32 = 96 = 0x60. Subtract
    // takes the target from the source and reverse subtract the source from the target, both
    // clipped at 0, so alpha gives 0 one way and 0xFF - 0x80 = 0x7F the other. BLEND_BOTHSRCALPHA
    // sets both factors by itself, so its row expects the first row's colour although the target
    // factor passed in is BLEND_ONE.
    struct Case {
        const char* name;
        uint32_t src, dst, op;
        uint32_t expected;
    } cases[] = {
        {"source alpha", BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD, 0xBF8F6040},
        {"additive", BLEND_ONE, BLEND_ONE, BLENDOP_ADD, 0xFFFFC080},
        {"subtract", BLEND_ONE, BLEND_ONE, BLENDOP_SUBTRACT, 0x00DF4000},
        {"reverse subtract", BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT, 0x7F000080},
        {"minimum", BLEND_ONE, BLEND_ONE, BLENDOP_MIN, 0x80204000},
        {"maximum", BLEND_ONE, BLEND_ONE, BLENDOP_MAX, 0xFFFF8080},
        {"destination colour", BLEND_DESTCOLOR, BLEND_ZERO, BLENDOP_ADD, 0x80202000},
        {"both source alpha", BLEND_BOTHSRCALPHA, BLEND_ONE, BLENDOP_ADD, 0xBF8F6040},
        {"zero keeps target", BLEND_ZERO, BLEND_ONE, BLENDOP_ADD, dest},
    };
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    for (const Case& c : cases) {
        // Blending reads the target, so each row has to start from dest again and not from the
        // previous row's output.
        device->Clear(0, nullptr, CLEAR_TARGET, dest, 1.0f, 0);
        device->SetRenderState(RS_SRCBLEND, c.src);
        device->SetRenderState(RS_DESTBLEND, c.dst);
        device->SetRenderState(RS_BLENDOP, c.op);
        const uint32_t got = DrawAndRead(source);
        EXPECT_LE(ColorDistance(got, c.expected), 1) << c.name << ": got " << std::hex << got;
    }
    device->SetRenderState(RS_ALPHABLENDENABLE, 0);
    // Alpha 0x80 and red 0xFF come from the source, while green 0x40 and blue 0x80 stay as
    // cleared, together 0x80FF4080.
    device->SetRenderState(RS_COLORWRITEENABLE, COLORWRITE_RED | COLORWRITE_ALPHA);
    device->Clear(0, nullptr, CLEAR_TARGET, dest, 1.0f, 0);
    EXPECT_EQ(DrawAndRead(source), 0x80FF4080u);
}

TEST_F(GfxFixedFunction, ProgramsAreCachedByState)
{
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    DrawAndRead(0xFFFFFFFF);
    // The later counts are taken relative to this one, so it does not matter how many programs the
    // device already holds.
    const size_t afterFirst = device->ProgramCount();
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    DrawAndRead(0xFFFFFFFF);
    EXPECT_EQ(device->ProgramCount(), afterFirst + 1);
    // Returning to the first state must find the program built for it, so the count may not grow
    // again.
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    DrawAndRead(0xFFFFFFFF);
    EXPECT_EQ(device->ProgramCount(), afterFirst + 1);
}

} // namespace pallomir::gfx::test

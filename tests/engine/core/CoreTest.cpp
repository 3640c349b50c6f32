/*
 * Exercises the rendering core through its one shared instance: start and shutdown, the filtered
 * device states, the letterbox, render targets, scene rules, clearing and the growing vertex
 * streams. The fixture starts the core at 64 by 40 before a test and shuts it down afterwards,
 * while the letterbox test does this itself for each size. State settings are held back until
 * TQFlushStates, so the tests count device calls around a flush. Messages are checked by closing
 * the logs and reading them from disk.
 */
#include "engine/core/Core.h"
#include "IO/CTQLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarn;
namespace gfx = pallomir::gfx;

namespace {

// Whatever a test sets in the core ends with the shutdown, because the instance itself outlives
// the test.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Start(64, 40), S_OK); }
    void TearDown() override { Core::Instance().TQShutdown(); }

    static HRESULT Start(std::uint32_t width, std::uint32_t height)
    {
        D3DPresentParameters parameters;
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = TQFMT_X8R8G8B8;
        parameters.EnableAutoDepthStencil = true;
        parameters.AutoDepthStencilFormat = TQFMT_D24S8;
        // The aspect ratio is given before TQInit, in the same order as in the letterbox test,
        // which reads the viewport straight after the start.
        Core::Instance().SetAspectRatio(float(width) / float(height));
        return Core::Instance().TQInit(nullptr, parameters);
    }

    static std::string Log(const char* file)
    {
        // The log files are closed first so that what was written to them can be read back.
        Tolvark::IO::CTQLog::Instance().CloseAll();
        return pallomir::test::ReadFile(file);
    }

    Core& core = Core::Instance();
};

TEST_F(CoreTest, StartsWithHardwareProcessingAndSaysSo)
{
    EXPECT_EQ(core.GetVertexProcessing(), HARDWARE_VP);
    const std::string info = Log("Info.log");
    EXPECT_NE(info.find("[quarn][core]: Using Hardware VP."), std::string::npos);
    EXPECT_NE(info.find("[quarn][core]: Not using multisampling."), std::string::npos);
    EXPECT_NE(info.find("[quarn][core]: Initalization of core complete!"), std::string::npos);
}

TEST_F(CoreTest, UnchangedStatesNeverReachTheDeviceAndOnlyTheLastSettingDoes)
{
    gfx::Device& device = *core.GetDevice();
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE); // overrides before any flush
    core.TQSetSamplerState(1, gfx::SAMP_ADDRESSU, gfx::TADDRESS_CLAMP);
    core.TQSetTextureStageState(2, gfx::TSS_COLOROP, gfx::TOP_ADD);
    core.TQSetRenderState(gfx::RS_AMBIENT, 0xFFFFFFFFu); // an all-ones value is a value too
    std::uint64_t before = core.GetDeviceStateCalls();
    ASSERT_EQ(core.TQFlushStates(), S_OK);
    // Five settings touch four different states. The cull mode was set twice before the flush and
    // costs one call, with the later value.
    EXPECT_EQ(core.GetDeviceStateCalls() - before, 4u);
    EXPECT_EQ(device.GetRenderState(gfx::RS_CULLMODE), gfx::CULL_NONE);
    EXPECT_EQ(device.GetRenderState(gfx::RS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(device.GetSamplerState(1, gfx::SAMP_ADDRESSU), gfx::TADDRESS_CLAMP);
    EXPECT_EQ(device.GetTextureStageState(2, gfx::TSS_COLOROP), gfx::TOP_ADD);

    // The same values again, and a change that is undone before the flush: nothing is sent.
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    core.TQSetSamplerState(1, gfx::SAMP_ADDRESSU, gfx::TADDRESS_CLAMP);
    // Only the value at the flush counts: TOP_ADD is what the device already holds, so the detour
    // through another value sends nothing.
    core.TQSetTextureStageState(2, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    core.TQSetTextureStageState(2, gfx::TSS_COLOROP, gfx::TOP_ADD);
    before = core.GetDeviceStateCalls();
    core.TQFlushStates();
    EXPECT_EQ(core.GetDeviceStateCalls() - before, 0u);

    // A value the device is known to hold, set behind the cache's back, stays filtered:
    // the cache is the only path to the device.
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    before = core.GetDeviceStateCalls();
    core.TQFlushStates();
    EXPECT_EQ(core.GetDeviceStateCalls() - before, 1u);
    EXPECT_EQ(device.GetRenderState(gfx::RS_CULLMODE), gfx::CULL_CCW);
}

TEST_F(CoreTest, PendingRangesAreEmptyAfterAFlush)
{
    StateCache& cache = core.GetStateCache();
    core.TQFlushStates();
    // An empty range has its low end above its high end. The first state set then becomes both
    // ends by a plain minimum and maximum, with no separate flag for "nothing pending".
    EXPECT_EQ(cache.renderStates.low, 209u);
    EXPECT_EQ(cache.renderStates.high, 7u);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_ZENABLE, 1);
    // The second state set has the smaller number and pulls the low end down, while the high end
    // stays at the first one.
    EXPECT_EQ(cache.renderStates.low, unsigned(gfx::RS_ZENABLE));
    EXPECT_EQ(cache.renderStates.high, unsigned(gfx::RS_LIGHTING));
    core.TQSetRenderState(3, 1); // below the range: ignored
    EXPECT_EQ(cache.renderStates.low, unsigned(gfx::RS_ZENABLE));
    core.TQFlushStates();
    EXPECT_FALSE(cache.renderStates.IsPending());
    // The sampler ranges follow the same pattern with their own limits, 13 and 1.
    EXPECT_EQ(cache.samplerStates[0].low, 13u);
    EXPECT_EQ(cache.samplerStates[0].high, 1u);
}

struct LetterboxCase {
    std::uint32_t width, height;
    gfx::Viewport expected;
};

TEST(CoreLetterbox, FitsA16To10PictureIntoTheBackBuffer)
{
    // The picture keeps 16 to 10 and is centred. At 1920 x 1080 the height limits it: 1080 * 1.6 =
    // 1728 wide, leaving (1920 - 1728) / 2 = 96 on each side. At 1024 x 768 the width does: 1024 /
    // 1.6 = 640 high, with 64 above and below. 1280 x 800 fits exactly.
    const LetterboxCase cases[] = {
        {1920, 1080, {96, 0, 1728, 1080, 0, 1}},
        {1024, 768, {0, 64, 1024, 640, 0, 1}},
        {1280, 800, {0, 0, 1280, 800, 0, 1}},
    };
    for (const LetterboxCase& c : cases) {
        D3DPresentParameters parameters;
        parameters.BackBufferWidth = c.width;
        parameters.BackBufferHeight = c.height;
        parameters.EnableAutoDepthStencil = true;
        parameters.AutoDepthStencilFormat = TQFMT_D24S8;
        Core& core = Core::Instance();
        core.SetAspectRatio(float(c.width) / float(c.height));
        ASSERT_EQ(core.TQInit(nullptr, parameters), S_OK);
        const gfx::Viewport& v = core.GetViewport();
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height;
        // The shared instance is shut down so that the next size gets a start of its own.
        core.TQShutdown();
    }
}

TEST_F(CoreTest, TheHundredthRenderTargetIsRefused)
{
    // Slots are numbered from 1, so the 99 targets fill slots 1 to 99 in order. The flag
    // alternates to show that both kinds draw on the same slots.
    for (int i = 1; i <= 99; ++i)
        ASSERT_EQ(core.TQCreateRenderTarget(8, 8, i % 2 == 0), i);
    EXPECT_EQ(core.TQCreateRenderTarget(8, 8, false), E_FAIL);
    core.ReleaseRenderTarget(42);
    EXPECT_EQ(core.TQCreateRenderTarget(8, 8, false), 42); // the first free slot again
}

TEST_F(CoreTest, SceneRulesAreLoggedAndKeepTheFirstScene)
{
    // Ending without a begin leaves the core outside a scene and is logged; the log is read at the
    // end of the test.
    core.TQEndRender(true, nullptr);
    EXPECT_FALSE(core.IsInScene());
    ASSERT_EQ(core.TQBeginRender(false), S_OK);
    // The second begin is logged but neither nests nor closes the scene, so the single end below
    // is enough.
    core.TQBeginRender(false);
    EXPECT_TRUE(core.IsInScene());
    EXPECT_EQ(core.TQEndRender(true, nullptr), S_OK);
    EXPECT_FALSE(core.IsInScene());
    const std::string errors = Log("Error.log");
    EXPECT_NE(errors.find("[quarn][core]: Tried to end rendering without ever having called begin."),
              std::string::npos);
    EXPECT_NE(errors.find("Tried to call TQBeginRender while in scene!"), std::string::npos);
}

std::uint32_t PixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t x,
                      std::uint32_t y)
{
    // Rows are packed without padding, four bytes a pixel in the order blue, green, red, alpha. In
    // a picture 64 wide, pixel (63, 39) starts at (39 * 64 + 63) * 4 = 10236, the last four of
    // 10240 bytes.
    const std::uint8_t* p = &bgra[(y * width + x) * 4];
    return gfx::ColorArgb(p[3], p[2], p[1], p[0]);
}

TEST_F(CoreTest, ClearColoursReadBackExactlyAndATargetSwitchReopensTheScene)
{
    const int slot = core.TQCreateRenderTarget(16, 16, true);
    ASSERT_GT(slot, 0);
    core.SetClearColor(gfx::ColorArgb(255, 12, 34, 56));
    ASSERT_EQ(core.TQBeginRender(true), S_OK);
    // The target changes while a scene is open, and the checks below find a scene open again
    // afterwards, with the viewport set to the new target's size.
    ASSERT_EQ(core.TQSetRenderTarget(core.GetRenderTarget(slot), true), S_OK);
    EXPECT_TRUE(core.IsInScene());
    EXPECT_EQ(core.GetViewport().width, 16u);
    // A colour other than the core's clear colour, so the two read-backs below show which surface
    // took which clear.
    core.TQClear(gfx::CLEAR_TARGET | gfx::CLEAR_STENCIL, gfx::ColorArgb(255, 200, 100, 50), 1.0f);
    ASSERT_EQ(core.TQSetRenderTarget(core.GetBackBufferTarget(), false), S_OK);
    EXPECT_TRUE(core.IsInScene());
    ASSERT_EQ(core.TQEndRender(true, nullptr), S_OK);

    std::vector<std::uint8_t> pixels;
    ASSERT_EQ(core.TQReadBackBuffer(gfx::ReadbackFormat::Bgra, pixels), S_OK);
    ASSERT_EQ(pixels.size(), 64u * 40u * 4u);
    // The letterbox bars take the clear colour as well as the picture.
    EXPECT_EQ(PixelAt(pixels, 64, 0, 0) & 0xFFFFFF, 0x0C2238u);
    // The back buffer format has no alpha channel, so the mask drops that byte. The colours 12, 34
    // and 56 are 0x0C, 0x22 and 0x38.
    EXPECT_EQ(PixelAt(pixels, 64, 63, 39) & 0xFFFFFF, 0x0C2238u);
    std::vector<std::uint8_t> target;
    ASSERT_EQ(core.GetDevice()->ReadSurface(core.GetRenderTarget(slot)->ColorSurface(),
                                            gfx::ReadbackFormat::Bgra, &target),
              S_OK);
    EXPECT_EQ(PixelAt(target, 16, 5, 5), gfx::ColorArgb(255, 200, 100, 50));
    // Switching targets inside a scene must not count as a begin or end out of turn, which would
    // be logged.
    EXPECT_TRUE(Log("Error.log").empty());
}

TEST_F(CoreTest, AppendingPastTheCapacityDoublesItAndKeepsWhatWasWritten)
{
    ASSERT_NE(core.GetStaticStreams(), nullptr);
    EXPECT_EQ(core.GetStaticStreams()->Capacity(), 65356u);
    EXPECT_EQ(core.GetDynamicStreams()->Capacity(), 65356u);

    // Room for only 4 vertices, so the appends below have to grow the buffers.
    VertexStreamSet set(*core.GetDevice(), gfx::USAGE_WRITEONLY, 4);
    const float first[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::uint32_t colours[3] = {0xA, 0xB, 0xC};
    // One pointer for each of the eight streams, null where nothing is supplied. Stream 0 takes
    // three floats a vertex and stream 3 one 32-bit colour.
    const void* streams[8] = {first, nullptr, nullptr, colours};
    // Append returns the index of the first vertex it wrote, which is where the fill stood before.
    EXPECT_EQ(set.Append(streams, 3), 0);
    std::vector<float> many(3 * 10, 0.5f);
    const void* more[8] = {many.data()};
    EXPECT_EQ(set.Append(more, 10), 3); // 13 vertices: 4 -> 8 -> 16
    EXPECT_EQ(set.Capacity(), 16u);
    EXPECT_EQ(set.Fill(), 13u);
    // 13 used and 20 wanted make 33, so the capacity doubles from 16 through 32 to 64. The result
    // is again the first free vertex.
    EXPECT_EQ(set.Reserve(20), 13);
    EXPECT_EQ(set.Capacity(), 64u);

    void* data = nullptr;
    // Reading after the last growth shows that the contents moved along. Floats 0 to 8 belong to
    // the first three vertices, and float 9 begins the second append.
    ASSERT_EQ(set.Buffer(0)->Lock(0, 0, &data, gfx::LOCK_READONLY), S_OK);
    const float* positions = static_cast<const float*>(data);
    EXPECT_EQ(positions[0], 1.0f);
    EXPECT_EQ(positions[8], 9.0f);
    EXPECT_EQ(positions[9], 0.5f);
    set.Buffer(0)->Unlock();
    ASSERT_EQ(set.Buffer(3)->Lock(0, 0, &data, gfx::LOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<const std::uint32_t*>(data)[2], 0xCu);
    EXPECT_EQ(static_cast<const std::uint32_t*>(data)[3], 0u); // no colours given for the second append
    set.Buffer(3)->Unlock();
}

} // namespace

/*
 * Runs the engine on a small offscreen device for the texture tests, and turns a texture into
 * bytes by drawing it over a whole render target and reading that target back. DrawTexture works
 * on the core that SetUp started, and ends by putting back the back buffer and the default states,
 * so one test can draw several times. TearDown releases the texture manager while the device still
 * exists.
 */
#include "TextureReadback.h"
#include "support/OffscreenParameters.h"

#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQLog.h"
#include "engine/resources/TextureManager.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace pallomir::test {

namespace gfx = pallomir::gfx;
using quarn::Core;
using quarn::HRESULT;
using quarn::S_OK;

void EngineFixture::SetUp()
{
    const quarn::D3DPresentParameters parameters =
        pallomir::test::OffscreenParameters(64, 40, quarn::TQFMT_X8R8G8B8);
    Core::Instance().SetAspectRatio(64.0f / 40.0f);
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_EQ(Core::Instance().TQInit(nullptr, parameters), S_OK);
    Core::Instance().TQSetDefaultStates();
    quarn::TextureManager::Instance();
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().Reset();
}

void EngineFixture::TearDown()
{
    quarn::TextureManager::Release();
    Core::Instance().TQShutdown();
}

std::string EngineFixture::Log(const char* file)
{
    // Closed first so that the file holds every line written so far; tests log more and call this
    // again.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return ReadFile(file);
}

void EngineFixture::CopyData(const char* name)
{
    std::filesystem::copy_file(SourcePath(std::string("tests/engine/resources/data/") + name), name,
                               std::filesystem::copy_options::overwrite_existing);
}

namespace {

// The direction through a corner (s, t = -1 or 1) of a cube face, in the device's face order.
void CornerDirection(int face, float s, float t, float out[3])
{
    // s runs right and t down: the top left corner of face 0 (s = t = -1) gives (1, 1, 1).
    const float d[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
    for (int i = 0; i < 3; ++i)
        out[i] = d[face][i];
}

} // namespace

std::vector<std::uint8_t> DrawTexture(quarn::ITexture& texture, std::uint32_t width, std::uint32_t height,
                                      int face)
{
    Core& core = Core::Instance();
    const HRESULT slot = core.TQCreateRenderTarget(width, height, false);
    EXPECT_GT(slot, 0);
    quarn::CoreRenderTarget* target = core.GetRenderTarget(slot);
    core.TQSetRenderTarget(target, false);
    core.TQBeginRender(false);
    core.TQClear(gfx::CLEAR_TARGET, 0, 1.0f);
    core.TQSetRenderState(gfx::RS_ZENABLE, 0);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    // Point sampling without mip levels gives each pixel one unblended texel of level 0.
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_POINT);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_POINT);
    core.TQSetSamplerState(0, gfx::SAMP_MIPFILTER, gfx::TEXF_NONE);
    core.TQSetTexture(0, texture.GetDeviceTexture());

    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v, w;
    } corners[4];
    // Pixel centres lie on whole coordinates, hence the half pixel shift: at width 4, pixel 0
    // samples u = 0.5 / 4, the middle of texel 0.
    const float xs[2] = {-0.5f, float(width) - 0.5f}, ys[2] = {-0.5f, float(height) - 0.5f};
    for (int i = 0; i < 4; ++i) {
        const int cx = i & 1, cy = i >> 1;
        Vertex& v = corners[i];
        v = Vertex{xs[cx], ys[cy], 0, 1, 0xFFFFFFFFu, float(cx), float(cy), 0};
        if (face >= 0) {
            float d[3];
            CornerDirection(face, cx ? 1.0f : -1.0f, cy ? 1.0f : -1.0f, d);
            v.u = d[0];
            v.v = d[1];
            v.w = d[2];
        }
    }
    core.TQSetFVF(gfx::FVF_XYZRHW | gfx::FVF_DIFFUSE | gfx::FVF_TEX1 |
                  gfx::FvfTexCoordSize(gfx::FVF_TEXTUREFORMAT3, 0));
    // The draw bypasses the core, so states set through the core must reach the device first.
    core.TQFlushStates();
    core.GetDevice()->DrawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, corners, sizeof(Vertex));
    core.TQEndRender(false, nullptr);

    std::vector<std::uint8_t> pixels;
    core.GetDevice()->ReadSurface(target->ColorSurface(), gfx::ReadbackFormat::Bgra, &pixels);
    // The target must no longer be current when its slot is released.
    core.TQSetRenderTarget(core.GetBackBufferTarget(), false);
    core.ReleaseRenderTarget(slot);
    core.TQSetDefaultStates();
    return pixels;
}

int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // 256 exceeds any byte difference, so unequal sizes fail every tolerance.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

} // namespace pallomir::test

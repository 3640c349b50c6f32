/*
 * Draws a fading afterimage of the input render target by blending last frame's saved copy into
 * it, saving the result for the next frame and then drawing it to the output. The quads live as
 * CPU corner arrays; setters and size changes only rebuild those and raise a dirty flag, so they
 * need no device. Render then calls EnsureDeviceObjects, which creates or replaces the buffers and
 * uploads what is dirty before anything is drawn. The trail is drawn into the input target itself,
 * so whoever reads that target afterwards sees the trail too.
 */
#include "engine/effects/Feedback.h"

#include "Data/Color.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"

#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// A quad over (x, y, w, h) in pixels with the texture rectangle (u0, v0) to (u1, v1), in the
// order top-left, top-right, bottom-right, bottom-left.
void Quad(OverlayVertex out[4], float x, float y, float w, float h, std::uint32_t color, float u0, float v0,
          float u1, float v1)
{
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels. A 512 wide quad at x = 0 runs from -0.5 to 511.5, and pixel 0 samples u = 0.5 /
    // 512, the centre of texel 0. Without it, linear filtering would blur the picture a little
    // more with each frame's copy.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
    out[0] = {x0, y0, 0.0f, 1.0f, color, u0, v0};
    out[1] = {x1, y0, 0.0f, 1.0f, color, u1, v0};
    out[2] = {x1, y1, 0.0f, 1.0f, color, u1, v1};
    out[3] = {x0, y1, 0.0f, 1.0f, color, u0, v1};
}

// Compares position and size only; the viewport's remaining two fields do not affect the quad.
bool SameRect(const gfx::Viewport& a, const gfx::Viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

Feedback::Feedback()
{
    BuildQuads();
}

Feedback::~Feedback()
{
    // The destructor body runs before the members are destroyed, so the core hears of each buffer
    // while it still exists.
    Core& core = Core::Instance();
    for (auto& buffer : m_pBuffers)
        if (buffer) core.TQForgetBuffer(buffer.get());
    if (m_pIndices) core.TQForgetBuffer(m_pIndices.get());
}

void Feedback::SetAlphaStep(float alpha)
{
    m_fAlphaStep = alpha;
    BuildQuads();
}

void Feedback::SetZoomStep(float zoom)
{
    m_fZoomStep = zoom;
    BuildQuads();
}

void Feedback::BuildQuads()
{
    // Before the first input is seen the size is 0, and kScratchSize stands in so that the quads
    // are well formed.
    const auto w = float(m_uWidth ? m_uWidth : kScratchSize), h = float(m_uHeight ? m_uHeight : kScratchSize);
    const std::uint32_t trail = Color::Pack(1.0f, 1.0f, 1.0f, m_fAlphaStep);
    const float z = m_fZoomStep;
    Quad(m_plain, 0.0f, 0.0f, w, h, trail, 0.0f, 0.0f, 1.0f, 1.0f);
    // A step of 0.01 reads the texture from 0.01 to 0.99 and stretches that 98 percent over the
    // full quad, magnifying by about 1.02 per frame. A negative step reads past the edges, where
    // the wrap addressing set in Render repeats the picture.
    Quad(m_zoomed, 0.0f, 0.0f, w, h, trail, z, z, 1.0f - z, 1.0f - z);
    m_bDirty = true;
}

bool Feedback::EnsureDeviceObjects(std::uint32_t width, std::uint32_t height)
{
    Core& core = Core::Instance();
    gfx::Device* device = core.GetDevice();
    if (!device) return false;
    // The index buffer stands for all four buffers, since they are created together on the same
    // device.
    const bool stale = m_pIndices && (m_pIndices->IsOrphaned() || &m_pIndices->GetDevice() != device);
    if (!m_pIndices || stale) {
        for (auto& buffer : m_pBuffers)
            buffer = device->CreateVertexBuffer(4 * sizeof(OverlayVertex),
                                                gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, Overlay::kFvf,
                                                gfx::POOL_DEFAULT);
        m_pIndices = device->CreateIndexBuffer(6 * sizeof(std::uint16_t), gfx::USAGE_WRITEONLY,
                                               gfx::TQFMT_INDEX16, gfx::POOL_DEFAULT);
        if (!m_pIndices) return false;
        void* data = nullptr;
        if (!gfx::Succeeded(m_pIndices->Lock(0, 6 * sizeof(std::uint16_t), &data, 0)) || !data) return false;
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(data, indices, sizeof indices);
        m_pIndices->Unlock();
        // New vertex buffers are empty, so the plain and zoomed quads must be uploaded again.
        m_bDirty = true;
        // The zeroed rectangle differs from that of a viewport with a real size, which makes
        // Render rebuild and upload the output quad as well.
        m_outputViewport = {};
    }
    // The copy needs the trail and the input at one size: the scratch follows the input.
    if (!m_pScratch) m_pScratch = std::make_unique<RenderTarget>();
    if (!m_pScratch->IsCreated() || width != m_uWidth || height != m_uHeight) {
        // Stored before BuildQuads, which takes the quad size from these members.
        m_uWidth = width;
        m_uHeight = height;
        m_pScratch->Create(kScratchName, width, height, false);
        BuildQuads();
    }
    if (m_bDirty) {
        Upload(PLAIN, m_plain);
        Upload(ZOOMED, m_zoomed);
        m_bDirty = false;
    }
    return m_pScratch->IsCreated();
}

void Feedback::Upload(int quad, const OverlayVertex* corners)
{
    void* data = nullptr;
    gfx::VertexBuffer& buffer = *m_pBuffers[quad];
    // Discarding lets the driver hand out fresh memory while the GPU still reads the old corners,
    // so all four must be written each time.
    if (!gfx::Succeeded(buffer.Lock(0, 4 * sizeof(OverlayVertex), &data, gfx::LOCK_DISCARD)) || !data) return;
    std::memcpy(data, corners, 4 * sizeof(OverlayVertex));
    buffer.Unlock();
}

void Feedback::DrawQuad(int quad)
{
    Core& core = Core::Instance();
    core.TQSetStreamSource(0, m_pBuffers[quad].get(), sizeof(OverlayVertex));
    core.TQSetIndices(m_pIndices.get());
    core.TQDrawIndexed(0, 0, 4, 0, 2);
}

void Feedback::Render(float)
{
    if (!m_pInput || !m_pInput->IsCreated()) return;
    Core& core = Core::Instance();
    if (!EnsureDeviceObjects(m_pInput->GetWidth(), m_pInput->GetHeight())) return;
    gfx::Texture* input = m_pInput->GetDeviceTexture();
    gfx::Texture* scratch = m_pScratch->GetDeviceTexture();
    if (!input || !scratch) return;
    // A new input has no past: its first frame shows no trail.
    const bool trail = m_pInput == m_pLastInput;
    // The pointer is kept only for comparison with the next frame's input and is not dereferenced.
    m_pLastInput = m_pInput;

    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_STENCILENABLE, 0);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    // With source alpha a, the target becomes a * source + (1 - a) * target.
    core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSU, gfx::TADDRESS_WRAP);
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSV, gfx::TADDRESS_WRAP);
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    TQModulateTextureByDiffuse();
    core.TQSetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    core.TQSetWorld(gfx::Matrix{});
    core.TQSetFVF(Overlay::kFvf);

    // Remembered before any target change, because the steps below switch targets several times
    // and must return here.
    CoreRenderTarget* previous = core.GetCurrentTarget();
    if (!previous) previous = core.GetBackBufferTarget();
    if (trail) {
        core.TQSetTexture(0, scratch);
        m_pInput->SetAsCurrent(false);
        DrawQuad(m_bZoom ? ZOOMED : PLAIN);
        // Takes the input off the render target before it is bound as a texture, as a surface must
        // not be read and written at once.
        core.TQSetRenderTarget(previous, false);
    }
    // Copied with the trail's alpha, so that each frame's past fades a step further.
    core.TQSetTexture(0, input);
    m_pScratch->SetAsCurrent(true);
    DrawQuad(PLAIN);
    core.TQSetRenderTarget(previous, false);

    TQMakeEffectOutputCurrent(m_pOutputTarget, true);
    // Read only after the output is current, since the quad must cover that target's viewport and
    // not the previous one's.
    const gfx::Viewport& viewport = core.GetViewport();
    if (!SameRect(viewport, m_outputViewport)) {
        m_outputViewport = viewport;
        Quad(m_output, float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height),
             0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f);
        Upload(OUTPUT, m_output);
    }
    // Stage 0 still holds the input, which by now contains the trail.
    DrawQuad(OUTPUT);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    core.TQSetRenderTarget(previous, false);
}

} // namespace quarn

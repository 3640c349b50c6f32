/*
 * Supplies the pieces a full-screen pass is put together from: a four-corner quad kept in memory
 * and copied into a dynamic vertex buffer, and a texture to sample. A derived effect calls
 * EnsureDeviceObjects first and goes on if it returns true, then uses AcquireSource, BindQuad and
 * DrawQuad, which rely on the quad and scratch target made there. The setters store their values,
 * and the quad's dirty flag carries a new geometry over to the next draw.
 */
#include "engine/effects/PostProcessingFX.h"

#include "Data/Color.h"
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

using Tolvark::Data::CTQString;

PostProcessingFX::PostProcessingFX(const CTQString& name, std::uint32_t width, std::uint32_t height)
    : m_CName(name), m_uScratchWidth(width), m_uScratchHeight(height)
{
    SetGeometry(-1.0f, -1.0f, 2.0f, 2.0f);
}

PostProcessingFX::~PostProcessingFX()
{
    // BindQuad hands Core the bare pointer, so Core has to drop it before the buffer is freed with
    // this object.
    if (m_pQuad) Core::Instance().TQForgetBuffer(m_pQuad.get());
}

void PostProcessingFX::SetInput(RenderTarget* input)
{
    // The input's texture is looked up at each draw, so that a renamed or resized render
    // texture keeps working.
    IInputEffect::SetInput(input);
}

void PostProcessingFX::SetGeometry(float x, float y, float w, float h)
{
    const std::uint32_t white = Color::Pack(1.0f, 1.0f, 1.0f, 1.0f);
    // Corners go top left, top right, bottom left, bottom right, the order a two-triangle strip
    // needs. Clip-space y grows upward and v downward, so y + h gets v = 0: (0, 0, 1, 1) covers
    // the upper right quarter with the picture's top edge at y = 1.
    m_quad[0] = {x, y + h, 0.0f, white, 0.0f, 0.0f};
    m_quad[1] = {x + w, y + h, 0.0f, white, 1.0f, 0.0f};
    m_quad[2] = {x, y, 0.0f, white, 0.0f, 1.0f};
    m_quad[3] = {x + w, y, 0.0f, white, 1.0f, 1.0f};
    m_bQuadDirty = true;
}

void PostProcessingFX::MatchScratchSize()
{
    // Set before the early return, so that a scratch target not made yet gets the back-buffer size
    // when EnsureDeviceObjects creates it.
    m_bMatchScratch = true;
    const Core& core = Core::Instance();
    if (!m_pScratch || !m_pScratch->IsCreated() || !core.GetBackBufferTarget()) return;
    if (m_pScratch->GetWidth() != core.GetBackBufferWidth() ||
        m_pScratch->GetHeight() != core.GetBackBufferHeight())
        CreateScratch(core.GetBackBufferWidth(), core.GetBackBufferHeight());
}

void PostProcessingFX::ResizeScratch(std::uint32_t width, std::uint32_t height)
{
    m_bMatchScratch = false;
    m_uScratchWidth = width;
    m_uScratchHeight = height;
    if (m_pScratch && m_pScratch->IsCreated()) CreateScratch(width, height);
    if (!m_pInput) SetInput(nullptr);
}

void PostProcessingFX::CreateScratch(std::uint32_t width, std::uint32_t height)
{
    if (!m_pScratch) m_pScratch = std::make_unique<RenderTarget>();
    m_pScratch->Create(kScratchName, width, height, false);
}

bool PostProcessingFX::EnsureDeviceObjects()
{
    Core& core = Core::Instance();
    gfx::Device* device = core.GetDevice();
    if (!device) return false;
    const bool stale = m_pQuad && (m_pQuad->IsOrphaned() || &m_pQuad->GetDevice() != device);
    if (!m_pQuad || stale) {
        m_pQuad = device->CreateVertexBuffer(sizeof m_quad, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, kFvf,
                                             gfx::POOL_DEFAULT);
        // A new buffer holds no corners, so they have to be written even if the geometry did not
        // change.
        m_bQuadDirty = true;
    }
    if (!m_pScratch || !m_pScratch->IsCreated()) {
        const bool backBuffer = core.GetBackBufferTarget() != nullptr;
        if (m_bMatchScratch && backBuffer)
            CreateScratch(core.GetBackBufferWidth(), core.GetBackBufferHeight());
        else
            CreateScratch(m_uScratchWidth, m_uScratchHeight);
    }
    if (m_pQuad && m_bQuadDirty) WriteQuad();
    // After a failed lock the flag is still set: the caller gets false and the next call tries the
    // write again.
    return m_pQuad && !m_bQuadDirty;
}

void PostProcessingFX::WriteQuad()
{
    void* data = nullptr;
    if (!gfx::Succeeded(m_pQuad->Lock(0, sizeof m_quad, &data, gfx::LOCK_DISCARD)) || !data) return;
    std::memcpy(data, m_quad, sizeof m_quad);
    m_pQuad->Unlock();
    m_bQuadDirty = false;
}

PostProcessingFX::Source PostProcessingFX::AcquireSource()
{
    Source source;
    if (m_pInput) {
        source.texture = m_pInput->GetDeviceTexture();
        source.width = m_pInput->GetWidth();
        source.height = m_pInput->GetHeight();
        if (!source.texture)
            throw Tolvark::Data::Exceptions::CTQException(
                "[quarn][postprocessingfx]: Couldn't get surface level 0 of one or more textures. "
                "Setting input failed.");
        return source;
    }
    Core& core = Core::Instance();
    CoreRenderTarget* current = core.GetCurrentTarget();
    gfx::Texture* scratch = m_pScratch ? m_pScratch->GetDeviceTexture() : nullptr;
    gfx::Surface* from = current ? current->ColorSurface() : nullptr;
    gfx::Surface* to = scratch ? scratch->GetSurfaceLevel(0) : nullptr;
    if (!from || !to)
        throw Tolvark::Data::Exceptions::CTQException(
            "[quarn][postprocessingfx]: Couldn't get surface level 0 of one or more textures. "
            "Setting input failed.");
    const gfx::Viewport& viewport = core.GetViewport();
    // The right and bottom edges are position plus size: x = 100 and width = 640 give 100 to 740.
    // The blit stretches that part over the whole scratch texture, so texture coordinates 0 to 1
    // span the viewport whatever the two sizes are.
    const gfx::Rect rect{int32_t(viewport.x), int32_t(viewport.y), int32_t(viewport.x + viewport.width),
                         int32_t(viewport.y + viewport.height)};
    core.TQStretchBlit(from, &rect, to);
    source.texture = scratch;
    source.width = m_pScratch->GetWidth();
    source.height = m_pScratch->GetHeight();
    return source;
}

void PostProcessingFX::BindQuad()
{
    Core& core = Core::Instance();
    core.TQSetStreamSource(0, m_pQuad.get(), sizeof(PostQuadVertex));
    if (core.TQSetFVF(kFvf) < 0) Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set fvf.");
}

void PostProcessingFX::DrawQuad()
{
    Core& core = Core::Instance();
    // The draw goes straight to the device, past Core, so the states set through Core are flushed
    // first. The device is not tested here: EnsureDeviceObjects must have returned true.
    core.TQFlushStates();
    core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2);
}

} // namespace quarn

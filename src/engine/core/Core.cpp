/*
 * Owns the device and keeps a small model of it (open scene, current target, viewport, last
 * result) against which calls are checked. TQInit builds the device, the back buffer's record in
 * slot 0 and the two vertex stream sets; TQShutdown undoes this, and also runs first in TQInit and
 * when the back buffer's record cannot be made. A frame goes from TQBeginRender to TQEndRender,
 * and TQSetRenderTarget may come in between, since it closes and reopens the scene around the
 * switch.
 */
#include "engine/core/Core.h"

#include "IO/CTQLog.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/SdlWindowContext.h"

#include <string>

namespace quarn {

namespace gfx = pallomir::gfx;

namespace {

// Unknown formats are filled in here: the back buffer falls back to X8R8G8B8, and the depth format
// asked for counts only when EnableAutoDepthStencil is set too, so D16 with the flag off still
// becomes D24S8.
gfx::PresentParameters ToDeviceParameters(const D3DPresentParameters& p)
{
    gfx::PresentParameters out;
    out.backBufferWidth = p.BackBufferWidth;
    out.backBufferHeight = p.BackBufferHeight;
    out.backBufferFormat = p.BackBufferFormat == TQFMT_UNKNOWN ? TQFMT_X8R8G8B8 : p.BackBufferFormat;
    out.multiSampleType = p.MultiSampleType;
    out.multiSampleQuality = p.MultiSampleQuality;
    out.windowed = p.Windowed;
    // The engine always renders with depth: the back buffer's record needs a depth surface.
    out.enableAutoDepthStencil = true;
    out.autoDepthStencilFormat = p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != TQFMT_UNKNOWN
                                     ? p.AutoDepthStencilFormat
                                     : TQFMT_D24S8;
    out.presentationInterval = p.PresentationInterval;
    return out;
}

} // namespace

Core::~Core()
{
    TQShutdown();
}

void Core::LogProgress(const char* text)
{
    Tolvark::IO::CTQLog::Instance().Info(std::string(text) + "\r\n");
}

void Core::LogFailure(const char* text)
{
    Tolvark::IO::TQLogErrorNoThrow(std::string(text) + "\r\n");
}

HRESULT Core::TQPreInit()
{
    LogProgress("[quarn][core]: TQPREINIT");
    // The adapters are enumerated only while the list is empty, so a call after a successful one
    // that found adapters answers S_OK at once.
    return m_enumeration.AdapterInfoList.empty() ? m_enumeration.Enumerate() : S_OK;
}

HRESULT Core::TQInit(SDL_Window* focusWindow, const D3DPresentParameters& parameters)
{
    TQShutdown();
    m_pFocusWindow = focusWindow;
    m_presentParameters = parameters;
    m_uWidth = parameters.BackBufferWidth;
    m_uHeight = parameters.BackBufferHeight;
    m_bFullScreen = !parameters.Windowed;
    m_viewport = gfx::Viewport{0, 0, m_uWidth, m_uHeight, 0.0f, 1.0f};
    // A new device has been sent nothing yet, so values remembered from an earlier one must not
    // make a state look already set.
    m_stateCache.Reset();
    m_world = m_view = m_projection = gfx::Matrix::Identity();

    // OpenGL has a single vertex path, run by the hardware: asking for hardware processing
    // either works or nothing does.
    std::string error;
    std::unique_ptr<gfx::GlContext> context;
    if (focusWindow)
        context = gfx::SdlWindowContext::Create(focusWindow, &error);
    else
        context = gfx::CreateOffscreenContext(&error);
    if (context) m_pDevice = gfx::Device::Create(std::move(context), ToDeviceParameters(parameters), &error);
    if (!m_pDevice) {
        LogFailure("[quarn][core]: Error at creating d3d device - no suitable vertex processing mode found.");
        if (!error.empty()) LogFailure(("[quarn][core]: " + error).c_str());
        return Track(E_FAIL);
    }
    m_vertexProcessing = HARDWARE_VP;
    LogProgress("[quarn][core]: Using Hardware VP.");

    LogProgress("[quarn][core]: Creating backbuffer...");
    const gfx::PresentParameters& obtained = m_pDevice->Parameters();
    if (obtained.multiSampleType == 0 && obtained.multiSampleQuality == 0)
        LogProgress("[quarn][core]: Not using multisampling.");
    else
        LogProgress(("[quarn][core]: Using multisampling. (" + std::to_string(obtained.multiSampleType) +
                     "samples, quality level " + std::to_string(obtained.multiSampleQuality) + ").")
                        .c_str());
    if (CreateBackBufferRecord() != S_OK) {
        TQShutdown();
        return Track(E_FAIL);
    }
    // No target is current at this point, so the switch is carried out in full and sets the
    // letterboxed viewport as well.
    TQSetRenderTarget(m_pBackBuffer, false);
    m_pDevice->Clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0xFF000000u,
                     1.0f, 0);
    LogProgress("done.");
    LogProgress("[quarn][core]: Setting up Vertex Streams....");
    for (auto& stream : m_pendingStreams)
        stream = {};
    for (auto& stream : m_boundStreams)
        stream = {};
    m_pendingIndices = m_boundIndices = {};
    m_pStaticStreams = std::make_unique<VertexStreamSet>(*m_pDevice, gfx::USAGE_WRITEONLY);
    m_pDynamicStreams =
        std::make_unique<VertexStreamSet>(*m_pDevice, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY);
    LogProgress("done.");
    LogProgress("[quarn][core]: Initalization of core complete!");
    return Track(S_OK);
}

HRESULT Core::CreateBackBufferRecord()
{
    auto record = std::make_unique<CoreRenderTarget>();
    record->uWidth = m_uWidth;
    record->uHeight = m_uHeight;
    record->bHasDepth = true;
    record->pColorSurface = m_pDevice->GetBackBuffer();
    if (!record->pColorSurface) {
        LogFailure("[quarn][core]: Couldn't retrieve device's backbuffer.");
        return E_FAIL;
    }
    // The automatic surface serves only as a pattern: the record gets a depth surface of its own
    // with the same size, format and sampling, which TQSetRenderTarget binds along with the colour
    // surface.
    gfx::Surface* autoDepth = m_pDevice->GetAutoDepthStencil();
    if (!autoDepth) {
        LogFailure("[quarn][core]: Couldn't retrieve Zbuffer.");
        return E_FAIL;
    }
    const gfx::SurfaceDesc& depthDesc = autoDepth->Desc();
    record->bHasStencil = autoDepth->HasStencil();
    record->pDepthStencil =
        m_pDevice->CreateDepthStencilSurface(depthDesc.width, depthDesc.height, depthDesc.format,
                                             depthDesc.multiSampleType, depthDesc.multiSampleQuality, false);
    if (!record->pDepthStencil || !record->pDepthStencil->IsValid()) {
        LogFailure("[quarn][core]: Couldn't create new depth-stencil surface...");
        return E_FAIL;
    }
    // The plain pointer is taken before the move empties record; the object itself stays where it
    // is. Slot 0 belongs to the back buffer until TQShutdown.
    m_pBackBuffer = record.get();
    m_targets[0] = std::move(record);
    return S_OK;
}

void Core::TQShutdown()
{
    if (!m_pDevice) return;
    if (m_bInScene) m_pDevice->EndScene();
    m_bInScene = false;
    for (auto& stage : m_stageTextures)
        stage = nullptr;
    for (auto& slot : m_targets)
        slot.reset();
    m_pStaticStreams.reset();
    m_pDynamicStreams.reset();
    // Both point into the table just emptied; a stale m_pCurrentTarget could equal a new record's
    // address and make TQSetRenderTarget skip the switch.
    m_pBackBuffer = m_pCurrentTarget = nullptr;
    m_pDevice.reset();
    m_vertexProcessing = static_cast<VertexProcessingType>(-1);
}

HRESULT Core::TQBeginRender(bool clear)
{
    if (m_bInScene) {
        LogFailure("Tried to call TQBeginRender while in scene!");
        return S_OK;
    }
    if (!m_pDevice) return Track(E_FAIL);
    if (Track(m_pDevice->BeginScene()) < 0) {
        LogFailure("[quarn][core]: IDirect3DDevice9::BeginScene has failed!");
        return m_lastResult;
    }
    m_bInScene = true;
    if (!clear) return S_OK;
    std::uint32_t flags = gfx::CLEAR_TARGET;
    if (m_pCurrentTarget && m_pCurrentTarget->bHasDepth) flags |= gfx::CLEAR_ZBUFFER;
    if (m_pCurrentTarget && m_pCurrentTarget->bHasStencil) flags |= gfx::CLEAR_STENCIL;
    return TQClear(flags, m_uClearColor, 1.0f);
}

HRESULT Core::TQClear(std::uint32_t flags, std::uint32_t color, float z)
{
    if (!m_pDevice) return Track(E_FAIL);
    const bool hasDepth = m_pCurrentTarget && m_pCurrentTarget->bHasDepth;
    const bool hasStencil = m_pCurrentTarget && m_pCurrentTarget->bHasStencil;
    // Bits for buffers the current target lacks are dropped, so a caller may ask for all three.
    if (!hasDepth) flags &= ~std::uint32_t(gfx::CLEAR_ZBUFFER);
    if (!hasStencil) flags &= ~std::uint32_t(gfx::CLEAR_STENCIL);
    // The letterbox bars take the clear colour too.
    const bool whole = m_pCurrentTarget == m_pBackBuffer;
    // A clear reaches only as far as the viewport, so the device gets the full back buffer for
    // this one call and then the earlier viewport again; m_viewport itself does not change.
    const gfx::Viewport previous = m_viewport;
    if (whole) m_pDevice->SetViewport(gfx::Viewport{0, 0, m_uWidth, m_uHeight, 0.0f, 1.0f});
    const HRESULT result = Track(m_pDevice->Clear(0, nullptr, flags, color, z, 0));
    if (whole) m_pDevice->SetViewport(previous);
    return result;
}

HRESULT Core::TQEndRender(bool present, SDL_Window* overrideWindow)
{
    if (!m_bInScene) {
        LogFailure("[quarn][core]: Tried to end rendering without ever having called begin.");
        return S_OK;
    }
    if (Track(m_pDevice->EndScene()) < 0) {
        LogFailure("[quarn][core]: Call to IDirect3DDevice9::EndScene failed!");
        return m_lastResult;
    }
    if (present) {
        // The device draws into its own window only; another window is never drawn into.
        (void)overrideWindow;
        if (Track(m_pDevice->Present()) < 0) {
            LogFailure("[quarn][core]: Call to IDirect3DDevice9::Present failed!");
            // EndScene has already worked, so the scene counts as closed even though the present
            // failed; otherwise the next TQBeginRender would refuse to open one.
            m_bInScene = false;
            return m_lastResult;
        }
    }
    m_bInScene = false;
    return S_OK;
}

HRESULT Core::TQSetViewport(bool letterbox, int x, int y, int width, int height)
{
    if (!m_pDevice) return Track(E_FAIL);
    if (letterbox) {
        // Fits a 16:10 picture into a display of aspect a, centred. With 4:3 and 1024 x 768 the
        // height becomes 1.3333 / 1.6 * 768 = 640 and y = 64; with a = 2 and width 1000 the width
        // becomes 800 and x = 100. On the axis that shrinks, the x or y passed in is overwritten.
        const float a = m_fAspectRatio;
        if (a >= kPictureAspect) {
            const int narrowed = static_cast<int>(kPictureAspect / a * static_cast<float>(width));
            x = (width - narrowed) / 2;
            width = narrowed;
        } else {
            const int lowered = static_cast<int>(a / kPictureAspect * static_cast<float>(height));
            y = (height - lowered) / 2;
            height = lowered;
        }
    }
    // Checked before the casts below, where -1 would turn into 4294967295.
    if (x < 0 || y < 0 || width <= 0 || height <= 0) return Track(E_FAIL);
    const gfx::Viewport viewport{
        std::uint32_t(x), std::uint32_t(y), std::uint32_t(width), std::uint32_t(height), 0.0f, 1.0f};
    // m_viewport follows only what the device accepted, because TQClear restores the viewport from
    // it.
    if (Track(m_pDevice->SetViewport(viewport)) >= 0) m_viewport = viewport;
    return m_lastResult;
}

HRESULT Core::TQSetRenderTarget(CoreRenderTarget* target, bool clear)
{
    if (!m_pDevice || !target) return Track(E_FAIL);
    if (target == m_pCurrentTarget) return S_OK;
    // The switch is made outside a scene: an open one is ended without presenting and begun again
    // afterwards. The clear argument acts through that new begin, so it has no effect when no
    // scene was open.
    const bool reopen = m_bInScene;
    if (reopen) TQEndRender(false, nullptr);
    if (Track(m_pDevice->SetRenderTarget(0, target->ColorSurface())) < 0) {
        LogFailure("[quarn][core]: Setting Render target failed!");
        return m_lastResult;
    }
    if (target->bHasDepth && Track(m_pDevice->SetDepthStencilSurface(target->pDepthStencil.get())) < 0)
        LogFailure("[quarn][core]: Setting Depth-stencil for Render target failed!");
    // Without this the previous target's depth surface would stay bound beside a colour surface
    // that has none of its own.
    if (!target->bHasDepth) m_pDevice->SetDepthStencilSurface(nullptr);
    m_pCurrentTarget = target;
    TQSetViewport(target == m_pBackBuffer, 0, 0, int(target->uWidth), int(target->uHeight));
    if (reopen) TQBeginRender(clear);
    return S_OK;
}

HRESULT Core::TQCreateRenderTarget(std::uint32_t width, std::uint32_t height, bool withDepth)
{
    if (!m_pDevice) return E_FAIL;
    // Takes the lowest free slot from 1 up: with 1 and 3 in use the new target gets 2. The slot is
    // returned as the HRESULT, positive and so distinct from the negative E_FAIL.
    int slot = 1;
    while (slot < kRenderTargetSlots && m_targets[std::size_t(slot)])
        ++slot;
    if (slot == kRenderTargetSlots) return E_FAIL;
    auto record = std::make_unique<CoreRenderTarget>();
    record->pTexture = m_pDevice->CreateTexture(width, height, 1, gfx::USAGE_RENDERTARGET,
                                                gfx::TQFMT_A8R8G8B8, gfx::POOL_DEFAULT);
    if (!record->pTexture || !record->pTexture->IsValid()) return E_FAIL;
    if (withDepth) {
        record->pDepthStencil =
            m_pDevice->CreateDepthStencilSurface(width, height, gfx::TQFMT_D16, 0, 0, true);
        if (!record->pDepthStencil || !record->pDepthStencil->IsValid()) {
            LogFailure(("[quarn][core]: Creating zbuffer for rendertarget of width " + std::to_string(width) +
                        " and height " + std::to_string(height) + " failed.")
                           .c_str());
            return E_FAIL;
        }
        record->bHasDepth = true;
    }
    record->uWidth = width;
    record->uHeight = height;
    // The record enters the table only when complete; an early return above frees whatever was
    // made.
    m_targets[std::size_t(slot)] = std::move(record);
    return slot;
}

CoreRenderTarget* Core::GetRenderTarget(int slot) const
{
    // Slot 0 gives the back buffer; a free or out-of-range slot gives null. The table keeps
    // ownership, so the pointer is good only until ReleaseRenderTarget or TQShutdown.
    return slot >= 0 && slot < kRenderTargetSlots ? m_targets[std::size_t(slot)].get() : nullptr;
}

void Core::ReleaseRenderTarget(int slot)
{
    if (slot <= 0 || slot >= kRenderTargetSlots || !m_targets[std::size_t(slot)]) return;
    // A target in use is first swapped for the back buffer, or m_pCurrentTarget would point to a
    // record that is gone.
    if (m_pCurrentTarget == m_targets[std::size_t(slot)].get()) TQSetRenderTarget(m_pBackBuffer, false);
    m_targets[std::size_t(slot)].reset();
}

// Needs no open scene: Engine::EndFrame calls it after TQEndRender and treats a negative result as
// no picture.
HRESULT Core::TQReadBackBuffer(gfx::ReadbackFormat format, std::vector<std::uint8_t>& pixels)
{
    if (!m_pDevice) return Track(E_FAIL);
    return Track(m_pDevice->ReadBackBuffer(format, &pixels));
}

} // namespace quarn

/*
 * Draws one tinted quad in screen space. Render first makes the output target current, since
 * UpdateGeometry takes its layout from the viewport then in force, and BuildQuad turns the
 * settings into four corners in pixels. These go into a dynamic vertex buffer guarded by m_bDirty:
 * a changed geometry setting, a changed viewport or a new buffer raises the flag, and a successful
 * upload clears it. While it is up Render draws nothing, so outdated corners are not shown.
 */
#include "engine/scene/Overlay.h"

#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"

#include <cmath>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// Offsets follow OverlayVertex: 16 bytes of position, 4 of colour, 8 of texture coordinates.
// POSITIONT means already in pixels, so no matrix applies.
const gfx::VertexElement kDeclaration[] = {
    {0, 0, gfx::DECLTYPE_FLOAT4, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITIONT, 0},
    {0, 16, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    {0, 20, gfx::DECLTYPE_FLOAT2, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_TEXCOORD, 0},
    gfx::kDeclEnd,
};

bool SameRect(const gfx::Viewport& a, const gfx::Viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

// The vertex buffer and declaration are made at the first draw, on the thread that draws:
// overlays are also created where no device calls may be made (the editor's listener,
// type listings).
Overlay::Overlay() = default;

Overlay::~Overlay()
{
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
}

void Overlay::SetUV(float u, float v, float width, float height)
{
    m_fU = u;
    m_fV = v;
    m_fUVWidth = width;
    m_fUVHeight = height;
    MarkDirty();
}

void Overlay::SetOutputTarget(RenderTarget* target)
{
    IEffect::SetOutputTarget(target);
    MarkDirty();
}

bool Overlay::EnsureDeviceObjects()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // Objects of an earlier device (the engine was restarted) are of no use any more.
    const bool stale =
        m_pVertexBuffer && (m_pVertexBuffer->IsOrphaned() || &m_pVertexBuffer->GetDevice() != device);
    if (m_pVertexBuffer && !stale && m_pDeclaration) return true;
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
    m_pVertexBuffer = device->CreateVertexBuffer(kBufferBytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                                 kFvf, gfx::POOL_DEFAULT);
    m_pDeclaration = device->CreateVertexDeclaration(kDeclaration);
    // The new buffer has no contents yet, so the quad must be written even if no setting changed.
    m_bDirty = true;
    return m_pVertexBuffer && m_pDeclaration;
}

void Overlay::BuildQuad(float vx, float vy, float width, float height, OverlayVertex out[4]) const
{
    float x0 = vx, y0 = vy, x1 = vx + width, y1 = vy + height;
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right.
    float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    if (!m_bFullTarget) {
        const float cx = m_bRotCenterIsScaleCenter ? m_fRotCenterX : m_fScaleCenterX;
        const float cy = m_bRotCenterIsScaleCenter ? m_fRotCenterY : m_fScaleCenterY;
        const float sx = m_fXScale * m_fZoom;
        const float sy = m_fYScale * m_fZoom;
        const float tx = m_fXPos * width;
        const float ty = m_fYPos * height;
        // At scale 1 the quad covers the output; the point at fraction (1 - cx, 1 - cy) of
        // the output stays where it is while scaling.
        x0 = vx + (1 - sx) * (1 - cx) * width;
        // Right minus left comes to sx * width. With vx 0, width 800, sx 0.5 and cx 0.25, x0 is
        // 300 and x1 is 700: 400 wide, and the point at 600 has not moved.
        x1 = vx + (sx * cx + 1 - cx) * width;
        y0 = vy + (1 - sy) * (1 - cy) * height;
        y1 = vy + (sy * cy + 1 - cy) * height;
        // The pivot is a fraction of the scaled quad, not of the output, so it moves with the
        // scaling.
        const float k = x0 + (x1 - x0) * m_fRotCenterX;
        const float n = y0 + (y1 - y0) * m_fRotCenterY;
        const float c = std::cos(m_fAngle), s = std::sin(m_fAngle);
        const float plain[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (int i = 0; i < 4; ++i) {
            const float dx = plain[i][0] - k, dy = plain[i][1] - n;
            // The offset is added after the turn, so it moves the quad along the screen axes
            // whatever the angle. At a quarter turn a corner 100 pixels right of the pivot lands
            // 100 below it.
            corners[i][0] = dx * c - dy * s + k + tx;
            corners[i][1] = dx * s + dy * c + n + ty;
        }
    }
    const float uv[4][2] = {{m_fU, m_fV},
                            {m_fU + m_fUVWidth, m_fV},
                            {m_fU, m_fV + m_fUVHeight},
                            {m_fU + m_fUVWidth, m_fV + m_fUVHeight}};
    const std::uint32_t color = Color::Pack(m_CColor.r, m_CColor.g, m_CColor.b, m_CColor.a);
    // Half a pixel is taken off both axes so that texel centres meet pixel centres under Direct3D
    // 9 rules; rhw 1 means no perspective.
    for (int i = 0; i < 4; ++i)
        out[i] =
            OverlayVertex{corners[i][0] - 0.5f, corners[i][1] - 0.5f, 0.0f, 1.0f, color, uv[i][0], uv[i][1]};
}

void Overlay::UpdateGeometry()
{
    const gfx::Viewport& viewport = Core::Instance().GetViewport();
    if (!SameRect(viewport, m_cachedViewport)) {
        m_cachedViewport = viewport;
        m_bDirty = true;
    }
    // The order of the two tests matters: EnsureDeviceObjects may itself set m_bDirty after making
    // a new buffer.
    if (!EnsureDeviceObjects() || !m_bDirty) return;
    OverlayVertex quad[4];
    BuildQuad(float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height), quad);
    void* data = nullptr;
    // A failed lock leaves m_bDirty set, so Render skips this frame and the next one tries again.
    // LOCK_DISCARD gives up the old contents, so all four corners must be rewritten.
    if (!gfx::Succeeded(m_pVertexBuffer->Lock(0, kBufferBytes, &data, gfx::LOCK_DISCARD)) || !data) return;
    std::memcpy(data, quad, sizeof quad);
    m_pVertexBuffer->Unlock();
    m_bDirty = false;
}

void Overlay::MakeOutputCurrent()
{
    Core& core = Core::Instance();
    if (m_pOutputTarget)
        m_pOutputTarget->SetAsCurrent(true);
    else if (RenderTarget* top = TQGetTopRenderTarget())
        top->SetAsCurrent(false);
    else
        core.TQSetRenderTarget(core.GetBackBufferTarget(), false);
}

void Overlay::SetDrawStates()
{
    Core& core = Core::Instance();
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, m_bAlphaBlending ? 1 : 0);
    // Texels of alpha 0 never reach the target, blended or not.
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    // The strip from BuildQuad starts top-left, top-right, bottom-left, which is clockwise on
    // screen; a different corner order could be culled here.
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 1);
    core.TQSetRenderState(gfx::RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    core.TQSetRenderState(gfx::RS_DIFFUSEMATERIALSOURCE, gfx::MCS_COLOR1);
    // A mode never chosen (-1) is no address mode; the engine's default stands in for it.
    const auto valid = [](std::uint32_t mode) {
        // As unsigned, -1 is 4294967295 and fails the upper bound, while 0 fails the lower one;
        // both become wrap.
        return mode >= gfx::TADDRESS_WRAP && mode <= gfx::TADDRESS_MIRRORONCE ? mode : gfx::TADDRESS_WRAP;
    };
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSU, valid(m_uAddressU));
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSV, valid(m_uAddressV));
}

void Overlay::Render(float)
{
    Core& core = Core::Instance();
    if (!core.GetDevice()) return;
    // The target first: the quad is laid out in the viewport of the picture it lands in.
    MakeOutputCurrent();
    UpdateGeometry();
    if (!m_pVertexBuffer || m_bDirty) return;
    // States go from general to specific: defaults, material, source picture, then the overlay's
    // own. Later calls override earlier ones, so the order must stay.
    core.TQSetDefaultStates();
    Material* material = GetMaterial();
    if (material) {
        material->Apply();
        if (ShaderStage* stage = material->GetFirstShaderStage()) {
            stage->ApplyTextures();
            stage->ApplyOperations();
            core.TQSetVertexShader(nullptr);
            core.TQSetPixelShader(nullptr);
        }
    }
    if (RenderTarget* source = GetSourceRenderTarget()) {
        core.TQSetTexture(0, source->GetDeviceTexture());
    }
    SetDrawStates();
    core.TQSetStreamSource(0, m_pVertexBuffer.get(), sizeof(OverlayVertex));
    core.TQSetVertexDeclaration(m_pDeclaration.get());
    // The draw call goes straight to the device, so the states set through Core must be flushed
    // before it.
    core.TQFlushStates();
    core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 0);
}

} // namespace quarn

/*
 * Draws a stack of textured quads over one rectangle, computed on the CPU and sent to a dynamic
 * vertex buffer when needed. Setup places the corners and Update sets each quad's colour and
 * texture coordinates; both mark the vertices dirty, and the next Render uploads them through
 * EnsureDeviceObjects. Because Setup resets colours and coordinates, it repeats the last Update
 * itself. Render needs an input and at least one quad from Update, and it follows the input's size
 * if that has changed.
 */
#include "engine/effects/Blur.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/material/Material.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

Blur::Blur() : m_pMaterial(std::make_unique<Material>("<LOCAL_BLUR_MATERIAL>"))
{
    m_pMaterial->SetShaderStage(5, std::make_unique<ShaderStage>());
    const gfx::Viewport& viewport = Core::Instance().GetViewport();
    Setup(float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height));
}

Blur::~Blur()
{
    // The core was given this raw pointer as a stream source, so it is told to drop it while the
    // buffer still exists.
    if (m_pBuffer) Core::Instance().TQForgetBuffer(m_pBuffer.get());
}

void Blur::Setup(float x, float y, float w, float h)
{
    m_fSetupWidth = w;
    m_fSetupHeight = h;
    // The half-pixel shift lines texel centres up with pixel centres, as Direct3D 9 style
    // pre-transformed vertices need; without it the picture would be filtered between neighbours.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
    for (int k = 0; k < kMaxQuads; ++k) {
        // Each quad's depth is meaningless with depth testing off; it stays inside the
        // range the device keeps, or the quad would be clipped away.
        const float z = 0.0f;
        // Two triangles sharing a diagonal. Update writes its coordinates by position, so its uv
        // table must list the corners in this same order.
        const OverlayVertex corners[6] = {
            {x0, y0, z, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f}, {x1, y0, z, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
            {x0, y1, z, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}, {x1, y0, z, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
            {x1, y1, z, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f}, {x0, y1, z, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
        };
        std::copy(std::begin(corners), std::end(corners), m_vertices.begin() + k * kQuadVertices);
    }
    m_bDirty = true;
    // The loop above made every quad opaque and full-size, so the last blur settings are applied
    // again.
    if (m_iQuads > 0) Update(m_iType, m_iQuads, m_fStep);
}

void Blur::SetInput(RenderTarget* input)
{
    IInputEffect::SetInput(input);
    if (input) Setup(0.0f, 0.0f, float(input->GetWidth()), float(input->GetHeight()));
}

void Blur::Update(int type, int passes, float step)
{
    // With zero or negative passes the loop below does not run, which also keeps the division by p
    // away from zero.
    const int p = std::min(passes, kMaxQuads);
    m_iType = type;
    m_iQuads = std::max(p, 0);
    m_fStep = step;
    // An unknown larger type keeps the coordinates and colours already there, though the new type
    // and count are recorded.
    if (type > REFLEXIVE_RADIAL) return;
    for (int k = 0; k < p; ++k) {
        // Opacity falls evenly from 255. With four passes the alphas are 255, 191, 127 and 63, so
        // the second quad's colour is 0xBFFFFFFF.
        const auto alpha = std::uint32_t(255.0f - float(k) * (255.0f / float(p)));
        const std::uint32_t color = alpha << 24 | 0x00FFFFFFu;
        // Both edges move inwards by k steps: with a step of 0.01, quad 3 samples from 0.03 to
        // 0.97. Once k * step passes 0.5 the edges cross and the copy is mirrored.
        const float lo = float(k) * step, hi = 1.0f - float(k) * step;
        float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
        if (type != VERTICAL) u0 = lo, u1 = hi;
        if (type != HORIZONTAL) v0 = lo, v1 = hi;
        const float uv[6][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i = 0; i < kQuadVertices; ++i) {
            OverlayVertex& vertex = m_vertices[std::size_t(k * kQuadVertices + i)];
            vertex.color = color;
            vertex.u = uv[i][0];
            vertex.v = uv[i][1];
        }
    }
    m_bDirty = true;
}

bool Blur::EnsureDeviceObjects()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // The orphan test comes first, so the buffer is asked for its device only when it is not
    // orphaned.
    const bool stale = m_pBuffer && (m_pBuffer->IsOrphaned() || &m_pBuffer->GetDevice() != device);
    if (!m_pBuffer || stale) {
        m_pBuffer = device->CreateVertexBuffer(kBufferBytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, kFvf,
                                               gfx::POOL_DEFAULT);
        // A new buffer holds none of the vertices, even if they have not changed since the last
        // upload.
        m_bDirty = true;
    }
    if (m_pBuffer && m_bDirty) Upload();
    return m_pBuffer != nullptr;
}

void Blur::Upload()
{
    void* data = nullptr;
    // Discarding gives up the old contents, so the whole array is copied each time, not just the
    // quads in use.
    if (!gfx::Succeeded(m_pBuffer->Lock(0, kBufferBytes, &data, gfx::LOCK_DISCARD)) || !data)
        throw CTQException("[quarn][effects][blur]: Couldn't lock vertex buffer.");
    std::memcpy(data, m_vertices.data(), kBufferBytes);
    m_pBuffer->Unlock();
    m_bDirty = false;
}

void Blur::Render(float)
{
    // Checked before the quad count, so a missing input throws even when there is nothing to draw.
    if (!m_pInput) throw CTQException("No input set for blur.");
    if (m_iQuads <= 0) return;
    Core& core = Core::Instance();
    // A render texture resized since the input was set is covered again.
    if (float(m_pInput->GetWidth()) != m_fSetupWidth || float(m_pInput->GetHeight()) != m_fSetupHeight)
        Setup(0.0f, 0.0f, float(m_pInput->GetWidth()), float(m_pInput->GetHeight()));
    if (!EnsureDeviceObjects()) return;
    gfx::Texture* input = m_pInput->GetDeviceTexture();
    if (!input) return;
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    TQMakeEffectOutputCurrent(m_pOutputTarget, true);
    m_pMaterial->Apply();
    core.TQSetRenderState(gfx::RS_SRCBLEND, m_pMaterial->GetSrcBlend());
    core.TQSetRenderState(gfx::RS_DESTBLEND, m_pMaterial->GetDestBlend());
    core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    // Null shaders select the fixed-function path, which the stage states set below control.
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    TQModulateTextureByDiffuse();
    core.TQSetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    core.TQSetFVF(kFvf);
    core.TQSetStreamSource(0, m_pBuffer.get(), sizeof(OverlayVertex));
    core.TQSetTexture(0, input);
    // The draws go straight to the device, so the recorded states must be sent first.
    core.TQFlushStates();
    gfx::Device& device = *core.GetDevice();
    // Each quad but the last is drawn alone and the result copied into the input's top level, so
    // the next quad samples the picture so far. With four quads that is three draws with copies,
    // then one starting at vertex 18. The input texture is overwritten on the way.
    if (m_iType == REFLEXIVE_RADIAL) {
        CoreRenderTarget* current = core.GetCurrentTarget();
        gfx::Surface* drawn = current ? current->ColorSurface() : nullptr;
        gfx::Surface* back = input->GetSurfaceLevel(0);
        for (int k = 0; k + 1 < m_iQuads; ++k) {
            device.DrawPrimitive(gfx::PT_TRIANGLELIST, std::uint32_t(k * kQuadVertices), 2);
            if (drawn && back) core.TQStretchBlit(drawn, nullptr, back);
            core.TQSetTexture(0, input);
            core.TQFlushStates();
        }
        device.DrawPrimitive(gfx::PT_TRIANGLELIST, std::uint32_t((m_iQuads - 1) * kQuadVertices), 2);
    } else {
        // The other types read an unchanged input, so all quads go out in one draw of two
        // triangles each.
        device.DrawPrimitive(gfx::PT_TRIANGLELIST, 0, std::uint32_t(2 * m_iQuads));
    }
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_TRUE);
}

} // namespace quarn

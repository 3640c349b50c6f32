/*
 * Draws a textured unit quad in a 3D scene through the fixed-function pipeline. Render first makes
 * sure the vertex buffer and declaration exist on the current device, then picks the target,
 * applies the material's stage, lays its own states over it and draws a strip of two triangles.
 * The transforms, filter, culling and blending flags are read at draw time, so a change shows in
 * the next Render.
 */
#include "engine/scene/BillBoard3D.h"

#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"
#include "platform/gfx/GfxEnums.h"

#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// The offsets follow BillBoard3DVertex: 12 bytes of position, 4 of colour and 8 of texture
// coordinates make the stride of 24. Change both together.
const gfx::VertexElement kDeclaration[] = {
    {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
    {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    {0, 16, gfx::DECLTYPE_FLOAT2, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_TEXCOORD, 0},
    gfx::kDeclEnd,
};

} // namespace

// Device objects are made at the first draw, on the drawing thread.
BillBoard3D::BillBoard3D() = default;

BillBoard3D::~BillBoard3D()
{
    // The core is told while the buffer still exists; the member is destroyed after this body.
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
}

void BillBoard3D::BuildQuad(BillBoard3DVertex out[4])
{
    // Each row is x, y, u, v. v grows downwards, so the top edge at y = 0.5 has v = 0.
    const float corners[4][4] = {
        {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}};
    for (int i = 0; i < 4; ++i)
        out[i] =
            BillBoard3DVertex{corners[i][0], corners[i][1], 0.0f, 0xFFFFFFFFu, corners[i][2], corners[i][3]};
}

bool BillBoard3D::EnsureDeviceObjects()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // A buffer that was orphaned or made by another device can't be drawn with here, so it is
    // replaced.
    const bool stale =
        m_pVertexBuffer && (m_pVertexBuffer->IsOrphaned() || &m_pVertexBuffer->GetDevice() != device);
    if (m_pVertexBuffer && !stale && m_pDeclaration) return true;
    // Must come before the assignment below, which destroys the old buffer.
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
    m_pVertexBuffer = device->CreateVertexBuffer(4 * sizeof(BillBoard3DVertex), gfx::USAGE_WRITEONLY, kFvf,
                                                 gfx::POOL_MANAGED);
    m_pDeclaration = device->CreateVertexDeclaration(kDeclaration);
    if (!m_pVertexBuffer || !m_pDeclaration) return false;
    BillBoard3DVertex quad[4];
    BuildQuad(quad);
    void* data = nullptr;
    if (!gfx::Succeeded(m_pVertexBuffer->Lock(0, sizeof quad, &data, 0)) || !data) return false;
    std::memcpy(data, quad, sizeof quad);
    m_pVertexBuffer->Unlock();
    return true;
}

void BillBoard3D::SetDrawStates()
{
    Core& core = Core::Instance();
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, m_bAlphaBlending ? 1 : 0);
    // With reference 1 and greater-or-equal, fully transparent pixels (alpha 0) are dropped, and
    // an alpha of 1 out of 255 still passes.
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    // Seen from -z the strip's first triangle runs clockwise, so culling counter-clockwise faces
    // hides the picture from behind.
    core.TQSetRenderState(gfx::RS_CULLMODE, m_bCulling ? gfx::CULL_CCW : gfx::CULL_NONE);
    // Placed in the scene: hidden by what stands in front, but transparent pictures must
    // not hide what is drawn behind them later.
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_TRUE);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 1);
    core.TQSetRenderState(gfx::RS_DIFFUSEMATERIALSOURCE, gfx::MCS_COLOR1);
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, m_uFilter);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, m_uFilter);
    core.TQSetSamplerState(0, gfx::SAMP_MIPFILTER, m_uFilter);
}

void BillBoard3D::Render(float)
{
    Core& core = Core::Instance();
    if (!core.GetDevice() || !EnsureDeviceObjects()) return;
    // The object's own output target wins over the top of the stack; with neither, the current
    // target stays as it is.
    if (m_pOutputTarget)
        m_pOutputTarget->SetAsCurrent(true);
    else if (RenderTarget* top = TQGetTopRenderTarget())
        top->SetAsCurrent(false);
    core.TQSetDefaultStates();
    Material& material = GetOwnMaterial();
    material.Apply();
    ShaderStage& stage = GetStage();
    stage.ApplyTextures();
    stage.ApplyOperations();
    // Without shaders the fixed pipeline runs, which takes the world, view and projection matrices
    // set below.
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    // Comes after ApplyTextures, so that the source target's picture replaces the named texture in
    // stage 0.
    if (RenderTarget* source = GetSourceRenderTarget()) core.TQSetTexture(0, source->GetDeviceTexture());
    // Comes after the defaults and the material, so these states win over theirs.
    SetDrawStates();
    core.TQSetWorld(m_world);
    core.TQSetView(m_view);
    core.TQSetProjection(m_projection);
    core.TQSetStreamSource(0, m_pVertexBuffer.get(), sizeof(BillBoard3DVertex));
    core.TQSetVertexDeclaration(m_pDeclaration.get());
    // The draw goes straight to the device, so the states set through the core are flushed first.
    core.TQFlushStates();
    core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 0);
}

} // namespace quarn

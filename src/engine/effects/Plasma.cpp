/*
 * Distorts the input picture by drawing it on a grid whose vertices stay put while their texture
 * coordinates move. BuildGrid lays the grid over the output's viewport and Animate recomputes
 * every coordinate through ComputeUV for the given time. Render makes the output current first,
 * because EnsureDeviceObjects reads that viewport and rebuilds the grid and both buffers when it
 * or the dimension has changed. The indices are uploaded only on a rebuild, the vertices on every
 * frame.
 */
#include "engine/effects/Plasma.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// Whole pixels toward zero. A value within a hair of a whole pixel is that pixel: the trip
// through polar form and back loses the last bits, which would otherwise move an undistorted
// vertex by one pixel.
float Trunc(float value)
{
    // 99.9995 lies within 0.001 of 100 and gives 100, while 99.7 gives 99 and -2.6 gives -2.
    const float nearest = std::round(value);
    return std::fabs(value - nearest) < 1e-3f ? nearest : std::trunc(value);
}

bool SameRect(const gfx::Viewport& a, const gfx::Viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

Plasma::Plasma() = default;

Plasma::~Plasma()
{
    Core& core = Core::Instance();
    if (m_pVertexBuffer) core.TQForgetBuffer(m_pVertexBuffer.get());
    if (m_pIndexBuffer) core.TQForgetBuffer(m_pIndexBuffer.get());
}

void Plasma::SetDimension(int n)
{
    // At least two vertices per side are needed, since the cell sizes divide by n - 1. The buffers
    // follow at the next Render.
    m_iDimension = n < 2 ? 2 : n;
    m_bGridChanged = true;
}

void Plasma::ComputeUV(const Settings& s, int n, int w, int h, int i, int j, float t, float& u, float& v)
{
    // Cells are whole pixels here: with w = 640 and n = 32, cw is 640 / 31 = 20 and the last
    // column sits at px = 620. The caller must pass n of at least 2 and a positive w and h.
    const int cw = w / (n - 1), ch = h / (n - 1);
    const auto px = float(cw * j), py = float(ch * i);
    const auto W = float(w), H = float(h);
    const auto halfW = float(w / 2), halfH = float(h / 2);
    const float A = s.amplitude, F = s.frequency, P = s.phase;
    const float dx = px - halfW, dy = py - halfH;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float theta = std::atan2(dx, dy); // r sin(theta) = dx, r cos(theta) = dy
    // Turns a radius in pixels and an angle back into texture coordinates around the centre, using
    // sine for x and cosine for y to match the swapped atan2 arguments.
    auto polar = [&](float radius, float angle) {
        u = (halfW + Trunc(radius * std::sin(angle))) / W;
        v = (halfH + Trunc(radius * std::cos(angle))) / H;
    };
    switch (s.type) {
    case TWIRL: {
        float phi = A * std::sin(F * t + P);
        // Inside half the width the turn grows toward the centre: at a quarter of that distance it
        // is four times phi. The centre itself is left out to avoid dividing by zero, and rotating
        // it would not move it anyway.
        if (r < halfW && r != 0.0f) phi = phi * halfW / r;
        u = (halfW + Trunc(dx * std::cos(phi) - dy * std::sin(phi))) / W;
        v = (Trunc(dy * std::cos(phi) + dx * std::sin(phi)) + halfH) / H;
        return;
    }
    case SPIRAL:
        // The angle grows evenly with the distance, and F * t turns the whole picture over time.
        polar(r, theta + A * r + F * t);
        return;
    case LITUUS_SPIRAL:
        // The angle term has no value at the centre; that vertex keeps its own place.
        if (r == 0.0f) {
            u = px / W;
            v = py / H;
            return;
        }
        // The added angle falls with the square of the distance, so the twist is strong near the
        // centre and fades outward.
        polar(r, theta + A * A / (r * r) + F * t);
        return;
    case SINE:
        u = float(j) / float(n);
        // The amplitude is a fraction of the texture height here, not pixels, and F counts the
        // waves across u from 0 to 1. Time plays no part in this shape.
        v = A * std::sin(2.0f * std::numbers::pi_v<float> * F * u) + py / H;
        return;
    case FISH_EYE:
        // Points at the distance s.radius * W stay where they are and nearer ones read closer to
        // the centre, which magnifies the middle. With radius 0.5 and W = 640, r = 320 reads 320
        // but r = 160 reads 80. The radius must not be zero.
        polar(r * r / (s.radius * W), theta);
        return;
    case WATER: {
        const float fr = F * r;
        // The general form divides by F, so a zero product takes the other branch: F = 0 scales
        // the radius by A, and at r = 0 the result is the centre.
        polar(fr == 0.0f ? A * r : A * std::cos(P + fr) / F, theta);
        return;
    }
    default:
        // Each axis is shifted by a wave that runs along the other one, with the amplitude in
        // pixels.
        u = (px + Trunc(A * std::cos(py + F * t + P))) / W;
        v = (py + Trunc(A * std::cos(px + F * t + P))) / H;
        return;
    }
}

void Plasma::BuildGrid(float x, float y, int w, int h)
{
    const int n = m_iDimension;
    m_iWidth = w;
    m_iHeight = h;
    // Vertices are stored row by row, so row i and column j are at i * n + j; Animate and the
    // indices rely on this.
    m_vertices.assign(std::size_t(n * n), OverlayVertex{});
    // Fractional cells make the last row and column land on the viewport's far edges, unlike the
    // whole-pixel cells in ComputeUV.
    const float cellW = float(w) / float(n - 1), cellH = float(h) / float(n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m_vertices[std::size_t(i * n + j)] = {
                x + float(j) * cellW, y + float(i) * cellH, 0.0f, 1.0f, 0xFFFFFFFFu,
                float(j) / float(n),  float(i) / float(n)};
    m_indices.clear();
    m_indices.reserve(std::size_t(6 * (n - 1) * (n - 1)));
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int k = i * n + j;
            // Two triangles per cell share the diagonal from k to k + n + 1. With n = 3 the first
            // cell gives 0, 1, 4 and 0, 4, 3. A 16-bit index reaches 65535, the last vertex of a
            // 256 by 256 grid.
            for (int index : {k, k + 1, k + n + 1, k, k + n + 1, k + n})
                m_indices.push_back(std::uint16_t(index));
        }
}

void Plasma::Animate(float t)
{
    const int n = m_iDimension;
    // After SetDimension the vertices keep their old count until BuildGrid runs, and indexing them
    // with the new n would be wrong. The size test also keeps ComputeUV from dividing by zero.
    if (m_vertices.size() != std::size_t(n * n) || m_iWidth <= 0 || m_iHeight <= 0) return;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            OverlayVertex& vertex = m_vertices[std::size_t(i * n + j)];
            ComputeUV(settings, n, m_iWidth, m_iHeight, i, j, t, vertex.u, vertex.v);
        }
}

bool Plasma::EnsureDeviceObjects()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    const bool stale =
        m_pVertexBuffer && (m_pVertexBuffer->IsOrphaned() || &m_pVertexBuffer->GetDevice() != device);
    const gfx::Viewport& viewport = Core::Instance().GetViewport();
    if (!SameRect(viewport, m_gridViewport)) m_bGridChanged = true;
    if (m_pVertexBuffer && !stale && !m_bGridChanged) return true;
    m_gridViewport = viewport;
    BuildGrid(float(viewport.x), float(viewport.y), int(viewport.width), int(viewport.height));
    const auto vertexBytes = std::uint32_t(m_vertices.size() * sizeof(OverlayVertex));
    const auto indexBytes = std::uint32_t(m_indices.size() * sizeof(std::uint16_t));
    // The core is told before the assignments below destroy the old buffers.
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
    if (m_pIndexBuffer) Core::Instance().TQForgetBuffer(m_pIndexBuffer.get());
    m_pVertexBuffer = device->CreateVertexBuffer(vertexBytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                                 Overlay::kFvf, gfx::POOL_DEFAULT);
    m_pIndexBuffer =
        device->CreateIndexBuffer(indexBytes, gfx::USAGE_WRITEONLY, gfx::TQFMT_INDEX16, gfx::POOL_DEFAULT);
    void* data = nullptr;
    if (!m_pVertexBuffer || !m_pIndexBuffer ||
        !gfx::Succeeded(m_pIndexBuffer->Lock(0, indexBytes, &data, 0)) || !data)
        throw Tolvark::Data::Exceptions::CTQException("Could not lock vertex buffer (CreateGrid(..))");
    std::memcpy(data, m_indices.data(), indexBytes);
    m_pIndexBuffer->Unlock();
    m_bGridChanged = false;
    return true;
}

void Plasma::Render(float seconds)
{
    if (!m_pInput || !m_pInput->IsCreated()) return;
    gfx::Texture* input = m_pInput->GetDeviceTexture();
    if (!input) return;
    Core& core = Core::Instance();
    // The grid is laid out in the viewport of the picture it lands in.
    TQMakeEffectOutputCurrent(m_pOutputTarget, true);
    if (!EnsureDeviceObjects()) return;
    Animate(seconds);
    const auto vertexBytes = std::uint32_t(m_vertices.size() * sizeof(OverlayVertex));
    void* data = nullptr;
    // The whole array is rewritten each frame, as the discarding lock keeps none of the old
    // contents.
    if (!gfx::Succeeded(m_pVertexBuffer->Lock(0, vertexBytes, &data, gfx::LOCK_DISCARD)) || !data)
        throw Tolvark::Data::Exceptions::CTQException("Could not lock vertex buffer (CreateGrid(..))");
    std::memcpy(data, m_vertices.data(), vertexBytes);
    m_pVertexBuffer->Unlock();

    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    core.TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    core.TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    core.TQSetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    core.TQSetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    // The blend factors and the alpha stage are set only when blending is on; otherwise they keep
    // their earlier values.
    if (alphaBlend) {
        core.TQSetRenderState(gfx::RS_BLENDOP, blendOp);
        core.TQSetRenderState(gfx::RS_SRCBLEND, srcBlend);
        core.TQSetRenderState(gfx::RS_DESTBLEND, destBlend);
        core.TQSetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
        core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
        core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
    }
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, alphaBlend ? 1 : 0);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, alphaBlend ? 1 : 0);
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    // Distorted coordinates can leave the range 0 to 1, so the address modes decide what appears
    // there.
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSU, addressU);
    core.TQSetSamplerState(0, gfx::SAMP_ADDRESSV, addressV);
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetFVF(Overlay::kFvf);
    core.TQSetTexture(0, input);
    core.TQSetStreamSource(0, m_pVertexBuffer.get(), sizeof(OverlayVertex));
    core.TQSetIndices(m_pIndexBuffer.get());
    const auto count = std::uint32_t(m_vertices.size());
    // Three indices make a triangle, so a 33 by 33 grid has 6144 indices and draws 2048 triangles.
    core.TQDrawIndexed(0, 0, count, 0, std::uint32_t(m_indices.size() / 3));
}

} // namespace quarn

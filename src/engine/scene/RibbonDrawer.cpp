/*
 * Turns an animated path into coloured vertices and draws them without textures or shaders.
 * Samples picks the points of the path that show at a given time, Build joins neighbouring points
 * with lines or bands, and Draw uploads the result and issues one draw call. Samples and Build
 * need no device. The lines argument of Draw must match the shape given to Build, since vertices
 * come in pairs for lines and in threes otherwise.
 */
#include "engine/scene/RibbonDrawer.h"

#include "engine/core/Core.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"
#include "platform/gfx/GfxEnums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace gfx = pallomir::gfx;
using Vec3 = gfx::Vector3;

namespace quarn {

namespace {

const gfx::VertexElement kDeclaration[] = {
    {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
    {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    gfx::kDeclEnd,
};

// The direction between the two neighbours; at either end the point itself stands in for the
// missing one. samples must not be empty, or size() - 1 wraps.
Vec3 Tangent(const std::vector<Vec3>& samples, std::size_t i)
{
    const Vec3& a = samples[i > 0 ? i - 1 : 0];
    const Vec3& b = samples[std::min(i + 1, samples.size() - 1)];
    return math::Normalise(math::Sub(b, a));
}

// A unit vector across the tangent, towards the side of reference when it can.
Vec3 Across(const Vec3& tangent, const Vec3& reference)
{
    Vec3 side = math::Normalise(math::Cross(tangent, reference));
    // The cross product vanishes when the ribbon runs straight along reference. A tangent cannot
    // be parallel to both the y and the x axis, so one of the fallbacks works unless the tangent
    // itself is zero.
    if (math::Length(side) == 0.0f) side = math::Normalise(math::Cross(tangent, Vec3{0, 1, 0}));
    if (math::Length(side) == 0.0f) side = math::Normalise(math::Cross(tangent, Vec3{1, 0, 0}));
    return side;
}

void Push(std::vector<RibbonVertex>& out, const Vec3& p, std::uint32_t color)
{
    out.push_back(RibbonVertex{p.x, p.y, p.z, color});
}

// Two triangles between the edge a0-a1 and the edge b0-b1.
void Band(std::vector<RibbonVertex>& out, const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
          std::uint32_t color)
{
    // The two triangles share the diagonal a1-b0, which makes six vertices per band.
    for (const Vec3* p : {&a0, &a1, &b0, &b0, &a1, &b1})
        Push(out, *p, color);
}

} // namespace

RibbonDrawer::RibbonDrawer() = default;

RibbonDrawer::~RibbonDrawer()
{
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
}

std::vector<Vec3> RibbonDrawer::Samples(const AnimatedRibbon& ribbon, const RibbonLook& look, float seconds)
{
    const float start = ribbon.StartTime();
    const float head = std::min(ribbon.EndTime(), start + seconds * look.speed);
    float tail = start;
    // With start 0, speed 2, seconds 3 and length 1.5, on a path that lasts long enough, the head
    // is at 6 and the tail at 4.5. Once the head stops at the end time, the tail stops too.
    if (look.type == RibbonLook::kFixedLength) tail = std::max(start, head - std::max(look.length, 0.0f));
    std::vector<Vec3> samples;
    if (ribbon.Keys().empty() || !(head > tail)) return samples;
    // Every key inside the stretch, so that corners stay corners, and even steps between.
    const std::size_t steps = kMaxSamples / 2;
    const float step = (head - tail) / float(steps);
    auto key = ribbon.Keys().begin();
    for (std::size_t i = 0; i <= steps && samples.size() < kMaxSamples; ++i) {
        // The last step takes head itself, so rounding in step * i cannot leave the ribbon short.
        const float t = i == steps ? head : tail + step * float(i);
        // key only moves forward, which relies on keys sorted by time. A key exactly at t is
        // passed over because PositionAt(t) samples that moment just after; the limit of
        // kMaxSamples - 1 keeps a slot for that sample.
        for (; key != ribbon.Keys().end() && key->time <= t; ++key)
            if (key->time > tail && key->time < t && samples.size() < kMaxSamples - 1)
                samples.push_back(key->position);
        samples.push_back(ribbon.PositionAt(t));
    }
    return samples;
}

std::vector<RibbonVertex> RibbonDrawer::Build(const std::vector<Vec3>& samples, const RibbonLook& look,
                                              float width, std::uint32_t color, const Vec3& toViewer)
{
    std::vector<RibbonVertex> out;
    if (samples.size() < 2) return out;
    const float half = width * 0.5f;
    if (look.shape == RibbonLook::kLine) {
        for (std::size_t i = 0; i + 1 < samples.size(); ++i)
            Push(out, samples[i], color), Push(out, samples[i + 1], color);
        return out;
    }
    // A shape value outside the enum is built as a flat band.
    const int fins = look.shape == RibbonLook::kStar5 ? 5 : 1;
    std::vector<Vec3> previous;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Vec3 tangent = Tangent(samples, i);
        const Vec3 side = Across(tangent, toViewer);
        // side and up are both perpendicular to the tangent, so the fins below can turn round the
        // path in their plane.
        const Vec3 up = math::Cross(side, tangent);
        std::vector<Vec3> edges;
        if (fins == 1) {
            edges = {math::Sub(samples[i], math::Scale(side, half)),
                     math::Add(samples[i], math::Scale(side, half))};
        } else {
            for (int k = 0; k < fins; ++k) {
                const float angle = float(k) * 2.0f * std::numbers::pi_v<float> / float(fins);
                // Fins stand 72 degrees apart, the first along side. This out is a direction and
                // hides the vertex list until the end of the loop body.
                const Vec3 out =
                    math::Add(math::Scale(side, std::cos(angle)), math::Scale(up, std::sin(angle)));
                edges.push_back(samples[i]);
                edges.push_back(math::Add(samples[i], math::Scale(out, half)));
            }
        }
        // edges holds its pairs in the same order at each sample, so a pair joins its counterpart
        // in previous. The first sample has no predecessor: n samples give n - 1 bands per fin.
        if (!previous.empty())
            for (std::size_t e = 0; e + 1 < edges.size(); e += 2)
                Band(out, previous[e], previous[e + 1], edges[e], edges[e + 1], color);
        previous = std::move(edges);
    }
    return out;
}

bool RibbonDrawer::EnsureCapacity(std::size_t vertices)
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    const bool stale =
        m_pVertexBuffer && (m_pVertexBuffer->IsOrphaned() || &m_pVertexBuffer->GetDevice() != device);
    if (!m_pDeclaration || stale) m_pDeclaration = device->CreateVertexDeclaration(kDeclaration);
    if (m_pVertexBuffer && !stale && m_capacity >= vertices) return m_pDeclaration != nullptr;
    if (m_pVertexBuffer) Core::Instance().TQForgetBuffer(m_pVertexBuffer.get());
    // If creation fails, m_capacity is already set, but the null buffer makes the next call try
    // again.
    m_capacity = std::max<std::size_t>(vertices, 1024);
    m_pVertexBuffer =
        device->CreateVertexBuffer(std::uint32_t(m_capacity * sizeof(RibbonVertex)),
                                   gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, kFvf, gfx::POOL_DEFAULT);
    return m_pVertexBuffer && m_pDeclaration;
}

void RibbonDrawer::Draw(const std::vector<RibbonVertex>& vertices, bool lines, const gfx::Matrix& view,
                        const gfx::Matrix& projection)
{
    Core& core = Core::Instance();
    const std::uint32_t perPrimitive = lines ? 2 : 3;
    if (vertices.size() < perPrimitive || !EnsureCapacity(vertices.size())) return;
    void* data = nullptr;
    const std::uint32_t bytes = std::uint32_t(vertices.size() * sizeof(RibbonVertex));
    if (!gfx::Succeeded(m_pVertexBuffer->Lock(0, bytes, &data, gfx::LOCK_DISCARD)) || !data) return;
    std::memcpy(data, vertices.data(), bytes);
    m_pVertexBuffer->Unlock();
    if (RenderTarget* top = TQGetTopRenderTarget()) top->SetAsCurrent(false);
    core.TQSetDefaultStates();
    core.TQSetTexture(0, nullptr);
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    // Stage 0 passes the vertex colour through and stage 1 ends the chain, so no texture
    // contributes.
    core.TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
    core.TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
    core.TQSetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
    core.TQSetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_DIFFUSE);
    core.TQSetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_TRUE);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 1);
    core.TQSetRenderState(gfx::RS_DIFFUSEMATERIALSOURCE, gfx::MCS_COLOR1);
    // The samples are used as world positions, hence no world transform.
    core.TQSetWorld(gfx::Matrix::Identity());
    core.TQSetView(view);
    core.TQSetProjection(projection);
    core.TQSetStreamSource(0, m_pVertexBuffer.get(), sizeof(RibbonVertex));
    core.TQSetVertexDeclaration(m_pDeclaration.get());
    core.TQFlushStates();
    const std::uint32_t count = std::uint32_t(vertices.size() / perPrimitive);
    core.GetDevice()->DrawPrimitive(lines ? gfx::PT_LINELIST : gfx::PT_TRIANGLELIST, 0, count);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 0);
}

} // namespace quarn

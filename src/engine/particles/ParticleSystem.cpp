/*
 * Keeps a fixed pool of particles and turns the live ones into a single draw call. Update converts
 * absolute time into a step, moves what is alive and then emits; entries are claimed by TakeEntry
 * and released by FreeEntry, which keep the live count in step with the in-use flags. Draw loads
 * changed textures, reads the camera, packs the live particles into the vertex buffer and sets the
 * states before drawing. Derived kinds change single stages through the virtual methods, so the
 * order of these stages is something they rely on.
 */
#include "engine/particles/ParticleSystem.h"

#include "Data/Color.h"
#include "Data/Exceptions/CTQException.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderStage.h"
#include "engine/particles/Force.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GpuBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// The stage slot the particle material keeps its one stage in.
constexpr unsigned kParticleStage = 5;

// The offsets mirror PointVertex: the position takes bytes 0 to 11, the packed colour starts at
// 12.
const gfx::VertexElement kPointElements[] = {
    {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
    {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    gfx::kDeclEnd,
};
// The same start as a point vertex, followed by the texture coordinates at byte 16, as in
// QuadVertex.
const gfx::VertexElement kQuadElements[] = {
    {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
    {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    {0, 16, gfx::DECLTYPE_FLOAT2, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_TEXCOORD, 0},
    gfx::kDeclEnd,
};
// The declarations hard-code byte offsets and Draw uses sizeof as the stride, so padding or a new
// field must fail here at compile time.
static_assert(sizeof(PointVertex) == 16 && sizeof(QuadVertex) == 24);

// Render states take 32-bit integers; float-valued ones expect the float's bit pattern, not its
// rounded value: 1.0 is passed as 0x3F800000.
std::uint32_t FloatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

std::unique_ptr<Material> MakeParticleMaterial()
{
    auto material = std::make_unique<Material>(ParticleSystem::kMaterialName);
    material->SetAlphaBlending(true);
    material->SetVertexColor(true);
    material->SetBlendOp(gfx::BLENDOP_ADD);
    material->SetSrcBlend(gfx::BLEND_SRCALPHA);
    material->SetDestBlend(gfx::BLEND_INVSRCALPHA);
    auto stage = std::make_unique<ShaderStage>();
    stage->SetUsesShaders(false);
    // No layer is active until Draw has a texture name; layer 0 is set up below in advance, so
    // that Draw only has to raise the count.
    stage->SetLayerCount(0);
    ShaderLayer& layer = stage->GetLayer(0);
    layer.colorOp = gfx::TOP_MODULATE, layer.colorArg1 = gfx::TA_TEXTURE, layer.colorArg2 = gfx::TA_DIFFUSE;
    layer.alphaOp = gfx::TOP_MODULATE, layer.alphaArg1 = gfx::TA_TEXTURE, layer.alphaArg2 = gfx::TA_DIFFUSE;
    material->SetShaderStage(kParticleStage, std::move(stage));
    return material;
}

gfx::Vector3 Transform(const gfx::Vector3& p, const gfx::Matrix& m)
{
    return math::TransformPoint(p, m);
}

} // namespace

// The fixed seed gives each new system the same random sequences until Seed is called with another
// number.
ParticleSystem::ParticleSystem(std::uint32_t capacity) : m_material(MakeParticleMaterial())
{
    SetMaterial(m_material.get());
    SetCapacity(capacity);
    Seed(1);
}

ParticleSystem::~ParticleSystem()
{
    // Draw hands this raw pointer to the core as a stream source, so the core must drop it before
    // the buffer is destroyed.
    if (m_pBuffer) Core::Instance().TQForgetBuffer(m_pBuffer.get());
}

void ParticleSystem::Seed(std::uint32_t seed)
{
    RandomRange* ranges[] = {&m_lifeRandom,      &m_massRandom,  &m_positionRandom,
                             &m_directionRandom, &m_colorRandom, &m_kindRandom};
    std::uint32_t state = seed;
    // Each range gets the next state of one chain, so reordering the list changes what a given
    // seed produces. The unsigned arithmetic wraps on overflow.
    for (RandomRange* range : ranges) {
        state = state * 2654435761u + 0x9E3779B9u;
        range->SetState(state ? state : 1u);
    }
}

void ParticleSystem::SetCapacity(std::uint32_t capacity)
{
    // Replaces every entry, so references obtained from GetParticle do not survive this call. The
    // clock and the emission carry are kept.
    m_particles.assign(capacity, Particle());
    m_inUse.assign(capacity, 0);
    m_uCount = 0;
    m_uNextSearch = 0;
}

void ParticleSystem::Clear()
{
    // Clearing the flags is enough, as TakeEntry resets an entry's contents when it is reused.
    std::fill(m_inUse.begin(), m_inUse.end(), std::uint8_t(0));
    m_uCount = 0;
    m_uNextSearch = 0;
    m_fCarry = 0.0f;
}

void ParticleSystem::FreeEntry(std::uint32_t index)
{
    if (index >= m_inUse.size())
        throw Tolvark::Data::Exceptions::CTQException("OverArray::Delete: Value out of range!");
    // Freeing a free entry does nothing; otherwise the live count would drop twice.
    if (!m_inUse[index]) return;
    m_inUse[index] = 0;
    --m_uCount;
}

std::int64_t ParticleSystem::TakeEntry()
{
    const std::uint32_t size = std::uint32_t(m_inUse.size());
    if (m_uCount >= size) return -1;
    for (std::uint32_t k = 0; k < size; ++k) {
        std::uint32_t index = m_uNextSearch + k;
        // The start and k are both below size, so one subtraction wraps the index: with 4 entries
        // and a start of 3, the search visits 3, 0, 1, 2.
        if (index >= size) index -= size;
        if (m_inUse[index]) continue;
        m_inUse[index] = 1;
        ++m_uCount;
        m_uNextSearch = index;
        m_particles[index] = Particle();
        return index;
    }
    return -1;
}

void ParticleSystem::AddForce(const Force* force)
{
    // A force connected twice would act twice, so duplicates are ignored, as is null. The pointer
    // is not owned and is used in every step, so a force has to be removed before it is destroyed.
    if (force && std::find(m_forces.begin(), m_forces.end(), force) == m_forces.end())
        m_forces.push_back(force);
}

void ParticleSystem::RemoveForce(const Force* force)
{
    m_forces.erase(std::remove(m_forces.begin(), m_forces.end(), force), m_forces.end());
}

void ParticleSystem::Update(float seconds)
{
    // A jump from 12 s back to 5 s empties the pool and simulates nothing; the next call at 5.1 s
    // makes a step of 0.1 s.
    if (!m_bStarted || seconds < m_fPreviousTime) {
        if (m_bStarted) Clear();
        m_bStarted = true;
        m_fPreviousTime = seconds;
        return;
    }
    const float dt = seconds - m_fPreviousTime;
    // Simulating first frees the entries of dead particles for this step's births and keeps
    // newborns from being aged by time before they existed.
    Simulate(dt);
    Emit(dt);
    m_fPreviousTime = seconds;
}

void ParticleSystem::Accelerate(Particle& p, float dt) const
{
    // Gravity and forces are both scaled by the inverse mass, so heavier particles react less and
    // those with an inverse mass of 0 not at all.
    if (settings.gravityOn) p.velocity.y -= settings.gravity * dt * p.inverseMass;
    for (const Force* force : m_forces) {
        const gfx::Vector3 a = force->AccelerationAt(p.position);
        const float k = dt * p.inverseMass;
        p.velocity.x += a.x * k, p.velocity.y += a.y * k, p.velocity.z += a.z * k;
    }
}

void ParticleSystem::Simulate(float dt)
{
    const std::uint32_t size = std::uint32_t(m_particles.size());
    for (std::uint32_t i = 0; i < size; ++i) {
        if (!m_inUse[i]) continue;
        Particle& p = m_particles[i];
        // The particle moves with its old velocity first; the acceleration added afterwards shows
        // in the next step.
        if (!p.Update(dt))
            FreeEntry(i);
        else
            Accelerate(p, dt);
    }
}

std::uint32_t ParticleSystem::EmissionCount(float dt)
{
    // At a rate of 2 and steps of 0.25 s each step owes 0.5: the first returns 0 and carries 0.5,
    // the second reaches 1.0, returns 1 and carries nothing.
    const float n = settings.emissionRate * dt;
    // Written as a negation so that a result that is not a number also emits nothing.
    if (!(n > 0.0f)) return 0;
    float whole = std::trunc(n);
    m_fCarry += n - whole;
    if (m_fCarry >= 1.0f) {
        const float carried = std::trunc(m_fCarry);
        whole += carried;
        m_fCarry -= carried;
    }
    // More than the pool holds could never be placed anyway.
    return std::uint32_t(std::min<double>(whole, double(m_particles.size())));
}

void ParticleSystem::Emit(float dt)
{
    const std::uint32_t count = EmissionCount(dt);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int64_t index = TakeEntry();
        // Births that find no room are dropped, not owed to a later step.
        if (index < 0) return;
        Spawn(m_particles[std::size_t(index)]);
    }
}

void ParticleSystem::Spawn(Particle& p)
{
    p.position = Transform(m_positionRandom.Vector(settings.spawnMin, settings.spawnMax), m_world);
    p.velocity = Transform(m_directionRandom.Vector(settings.directionMin, settings.directionMax), m_world);
    p.previousPosition = p.renderPosition = p.position;
    const float mass = m_massRandom.Float(settings.massMin, settings.massMax);
    // A massless particle would move infinitely fast; it stands still instead.
    p.inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    p.color = m_colorRandom.Color(settings.colorMin, settings.colorMax);
    p.lifeSpan = m_lifeRandom.Float(settings.lifeMin, settings.lifeMax);
    p.age = 0.0f;
}

ParticleColor ParticleSystem::FadedColor(const Particle& p) const
{
    const float start = settings.fadeStart * p.lifeSpan;
    // With a life of 2 s and a fade start of 0.5, the colour holds until age 1; at 1.5 the factor
    // is 0.5, halfway to the death colour.
    if (!(p.age >= start)) return p.color;
    const float span = p.lifeSpan - start;
    const float f = span > 0.0f ? std::clamp((p.age - start) / span, 0.0f, 1.0f) : 1.0f;
    const ParticleColor& d = settings.colorAtDeath;
    return {p.color.r + (d.r - p.color.r) * f, p.color.g + (d.g - p.color.g) * f,
            p.color.b + (d.b - p.color.b) * f, p.color.a + (d.a - p.color.a) * f};
}

std::uint32_t ParticleSystem::PackColor(const ParticleColor& c) const
{
    // The system's alpha is applied here, after any fading, so it scales the death colour's alpha
    // too.
    return Color::Pack(c.r, c.g, c.b, c.a * settings.alpha);
}

void ParticleSystem::SetTextures(const Tolvark::Data::CTQString& texture,
                                 const Tolvark::Data::CTQString& alphaMap)
{
    m_CTexture = texture;
    m_CAlphaMap = alphaMap;
    // Loading waits for the next Draw that has a device, so this can be called before one exists.
    m_bTexturesDirty = true;
}

void ParticleSystem::SetBlending(std::uint32_t srcBlend, std::uint32_t destBlend, std::uint32_t blendOp)
{
    m_material->SetSrcBlend(srcBlend);
    m_material->SetDestBlend(destBlend);
    m_material->SetBlendOp(blendOp);
}

void ParticleSystem::WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const
{
    // Needs the axes and scale that ReadCamera stores, which is why Draw calls it before writing
    // vertices.
    const float h = ParticleSize(p) * m_fHalfPerSize;
    const gfx::Vector3 r = math::Scale(m_right, h), u = math::Scale(m_up, h);
    const gfx::Vector3& c = p.position;
    const QuadVertex tl{c.x - r.x + u.x, c.y - r.y + u.y, c.z - r.z + u.z, color, 0, 0};
    const QuadVertex tr{c.x + r.x + u.x, c.y + r.y + u.y, c.z + r.z + u.z, color, 1, 0};
    const QuadVertex bl{c.x - r.x - u.x, c.y - r.y - u.y, c.z - r.z - u.z, color, 0, 1};
    const QuadVertex br{c.x + r.x - u.x, c.y + r.y - u.y, c.z + r.z - u.z, color, 1, 1};
    // Two triangles sharing the diagonal from top right to bottom left.
    out[0] = tl, out[1] = tr, out[2] = bl, out[3] = bl, out[4] = tr, out[5] = br;
}

// Packs live entries without gaps, in pool order, and returns the vertices written. The memory
// must hold a full pool, plus the extra points in point mode.
std::uint32_t ParticleSystem::WriteVertices(void* data) const
{
    std::uint32_t n = 0;
    const std::uint32_t size = std::uint32_t(m_particles.size());
    if (UsesQuads()) {
        auto* out = static_cast<QuadVertex*>(data);
        for (std::uint32_t i = 0; i < size; ++i) {
            if (!m_inUse[i]) continue;
            const Particle& p = m_particles[i];
            WriteQuad(p, PackColor(DrawColor(p)), out + n);
            n += 6;
        }
        return n;
    }
    auto* out = static_cast<PointVertex*>(data);
    for (std::uint32_t i = 0; i < size; ++i) {
        if (!m_inUse[i]) continue;
        const Particle& p = m_particles[i];
        out[n++] = {p.position.x, p.position.y, p.position.z, PackColor(DrawColor(p))};
    }
    return n + WriteExtraPoints(out + n);
}

bool ParticleSystem::EnsureBuffer(std::uint32_t bytes)
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // A buffer that is orphaned or belongs to another device cannot be used again, however large
    // it is.
    const bool stale = m_pBuffer && (m_pBuffer->IsOrphaned() || m_pBufferDevice != device);
    if (m_pBuffer && !stale && m_pBuffer->Length() >= bytes) return true;
    // The assignment below destroys the old buffer, so the core has to let go of it first.
    if (m_pBuffer) Core::Instance().TQForgetBuffer(m_pBuffer.get());
    m_pBuffer = device->CreateVertexBuffer(std::max<std::uint32_t>(bytes, 24),
                                           gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, 0, gfx::POOL_DEFAULT);
    m_pPointDeclaration = device->CreateVertexDeclaration(kPointElements);
    m_pQuadDeclaration = device->CreateVertexDeclaration(kQuadElements);
    m_pBufferDevice = device;
    return m_pBuffer && m_pPointDeclaration && m_pQuadDeclaration;
}

void ParticleSystem::ReadCamera()
{
    const Core& core = Core::Instance();
    const gfx::Matrix& v = core.GetView();
    // With row vectors the camera's axes are the columns of the view matrix's upper 3×3 part.
    m_right = math::Normalise({v.m[0][0], v.m[1][0], v.m[2][0]});
    m_up = math::Normalise({v.m[0][1], v.m[1][1], v.m[2][1]});
    gfx::Matrix inverse;
    // The eye is the translation row of the inverse view; a view that cannot be inverted keeps the
    // previous eye.
    if (math::Inverse(v, inverse)) m_eye = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    // A quad of this half size covers as many pixels as a scaled point sprite of the same
    // size would at any distance: the sprite's height is viewport height × size / distance.
    const float p11 = core.GetProjection().m[1][1];
    // With a projection scale of 1, the view is 20 units high at distance 10; a quad of size 4 is
    // 8 units high and covers 0.4 of it, the same as 4 / 10.
    m_fHalfPerSize = p11 != 0.0f ? 1.0f / std::fabs(p11) : 0.5f;
}

void ParticleSystem::ApplyStates(bool pointSprites) const
{
    Core& core = Core::Instance();
    // Depth is not written, so particles do not cut holes into others drawn behind them later.
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ZENABLE, settings.zTest ? gfx::ZB_TRUE : gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    // Together with the comparison below, this drops pixels whose alpha is 0.
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_POINTSPRITEENABLE, pointSprites ? 1 : 0);
    core.TQSetRenderState(gfx::RS_POINTSCALEENABLE, pointSprites ? 1 : 0);
    if (!pointSprites) return;
    core.TQSetRenderState(gfx::RS_POINTSIZE, FloatBits(settings.size));
    core.TQSetRenderState(gfx::RS_POINTSIZE_MIN, FloatBits(0.0f));
    core.TQSetRenderState(gfx::RS_POINTSIZE_MAX, FloatBits(kMaxPointSize));
    // With A and B at 0 and C at 1, the sprite's size falls off purely with distance. The maximum
    // above limits sprites only; quads have no such cap.
    core.TQSetRenderState(gfx::RS_POINTSCALE_A, FloatBits(0.0f));
    core.TQSetRenderState(gfx::RS_POINTSCALE_B, FloatBits(0.0f));
    core.TQSetRenderState(gfx::RS_POINTSCALE_C, FloatBits(1.0f));
}

void ParticleSystem::ResetPointStates() const
{
    Core& core = Core::Instance();
    core.TQSetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_POINTSCALEENABLE, 0);
}

void ParticleSystem::Draw(float seconds)
{
    Core& core = Core::Instance();
    if (!core.GetDevice()) return;
    ShaderStage* stage = m_material->GetShaderStage(kParticleStage);
    if (m_bTexturesDirty) {
        // Cleared before loading, so a texture that fails is not requested again in every frame.
        m_bTexturesDirty = false;
        Tolvark::Data::CTQString name = m_CTexture;
        TextureManager* manager = GetTextureManager();
        if (manager && !m_CAlphaMap.IsEmpty() && manager->RequestRessource(m_CAlphaMap)) {
            ITexture* diffuse = nullptr;
            // The diffuse texture stays null when there is no name or it cannot be loaded; the
            // mask is still combined, without it.
            if (!name.IsEmpty() && manager->RequestRessource(name)) diffuse = manager->GetRessource(name);
            try {
                if (ITexture* combined = manager->CreateAlphaMap(diffuse, manager->GetRessource(m_CAlphaMap),
                                                                 Color(1, 1, 1, 1)))
                    name = combined->GetName();
            } catch (const Tolvark::Data::Exceptions::CTQException&) {
                // An alpha mask that cannot be read leaves the plain texture.
            }
        } else if (manager && !name.IsEmpty() && !manager->RequestRessource(name)) {
            name = Tolvark::Data::CTQString();
        }
        stage->SetLayerCount(name.IsEmpty() ? 0 : 1);
        stage->SetTextureName(0, name);
    }
    ReadCamera();
    const bool quads = UsesQuads();
    const std::uint32_t stride = quads ? sizeof(QuadVertex) : sizeof(PointVertex);
    // Sized for the full capacity rather than the live count, so the buffer is not recreated as
    // particles come and go.
    const std::uint32_t vertices = GetCapacity() * (quads ? 6u : 1u) + (quads ? 0u : ExtraPointCapacity());
    // Reset first, so that a failed buffer or lock leaves 0 and skips the draw below.
    m_uLastVertices = 0;
    if (vertices > 0 && EnsureBuffer(vertices * stride)) {
        void* data = nullptr;
        // Discarding lets the driver supply fresh memory instead of waiting for the GPU to finish
        // with the last frame's vertices.
        if (gfx::Succeeded(m_pBuffer->Lock(0, vertices * stride, &data, gfx::LOCK_DISCARD)) && data) {
            m_uLastVertices = WriteVertices(data);
            m_pBuffer->Unlock();
        }
    }
    if (m_uLastVertices > 0) {
        // Spawn already placed the particles in world space; applying the system's matrix here
        // would transform them twice.
        core.TQSetWorld(m_identity);
        m_material->Apply();
        stage->ApplyTextures();
        stage->ApplyOperations();
        core.TQSetVertexShader(nullptr);
        core.TQSetPixelShader(nullptr);
        // Has to follow the material's Apply, so that the particle states win over those the
        // material sets.
        ApplyStates(!quads);
        core.TQSetStreamSource(0, m_pBuffer.get(), stride);
        core.TQSetVertexDeclaration(quads ? m_pQuadDeclaration.get() : m_pPointDeclaration.get());
        // The draw goes straight to the device, so states held back by the core must reach it
        // first.
        core.TQFlushStates();
        if (quads)
            core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLELIST, 0, m_uLastVertices / 3);
        else
            core.GetDevice()->DrawPrimitive(gfx::PT_POINTLIST, 0, m_uLastVertices);
        ResetPointStates();
    }
    // Runs even when no vertex was written, so a kind's extras can outlast its own particles.
    DrawExtras(seconds);
}

} // namespace quarn

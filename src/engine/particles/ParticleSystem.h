#pragma once
// The shared part of the particle systems: a pool of particles allocated once at its
// capacity, emission at a rate with the fractions carried between updates, motion under
// velocity, gravity and the connected forces, colour fading towards the death colour, and
// drawing as point sprites or camera-facing quads with the system's own particle material.
// All vertices of a frame go into the system's dynamic vertex buffer in one update, so a
// frame costs one buffer upload and one draw per system; nothing is allocated per frame.
#include "engine/particles/IParticleSystem.h"
#include "engine/particles/Particle.h"
#include "engine/particles/RandomRange.h"
#include "engine/renderqueue/RenderItem.h"
#include "engine/scene/Renderable.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pallomir::gfx {
class VertexBuffer;
class VertexDeclaration;
class Device;
} // namespace pallomir::gfx

namespace quarn {

class Force;

struct ParticleSettings {
    float emissionRate = 50.0f;
    float lifeMin = 1.0f, lifeMax = 2.0f;
    float massMin = 1.0f, massMax = 1.0f;
    pallomir::gfx::Vector3 spawnMin, spawnMax;
    pallomir::gfx::Vector3 directionMin, directionMax;
    ParticleColor colorMin, colorMax;
    ParticleColor colorAtDeath{1, 1, 1, 0};
    float fadeStart = 0.5f;
    float size = 4.0f;
    float gravity = 0.0f;
    bool gravityOn = false;
    bool zTest = true;
    // Multiplies the alpha of every vertex.
    float alpha = 1.0f;
};

struct PointVertex {
    float x, y, z;
    std::uint32_t color;
};
struct QuadVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

class ParticleSystem : public IParticleSystem, public Renderable, public SceneObject, public RenderItem {
public:
    static constexpr const char* kMaterialName = "PARTICLE_SYSTEM_DEFAULT_MATERIAL";
    enum DrawMode { POINT_SPRITES = 0, QUADS = 1 };
    static constexpr float kMaxPointSize = 64.0f;

    explicit ParticleSystem(std::uint32_t capacity = 1000);
    ~ParticleSystem() override;

    // IParticleSystem. The first update only starts the clock; time running backwards (the
    // demo was moved back) empties the pool and starts again from there.
    void Update(float seconds) override;
    RenderItem& GetRenderItem() override { return *this; }
    void AddForce(const Force* force) override;
    void RemoveForce(const Force* force) override;

    // RenderItem
    Material* GetRenderMaterial() const override { return GetMaterial(); }
    bool IsDrawable() const override { return true; }
    const pallomir::gfx::Matrix& GetRenderWorld() const override { return m_identity; }
    void Draw(float seconds) override;
    Tolvark::Data::CTQString GetRenderName() const override { return "particles"; }
    float SortDepth(int, const pallomir::gfx::Matrix&, float) const override { return 0.0f; }

    // SceneObject: spawn positions and directions are transformed by this matrix.
    void GetWorldMatrix(pallomir::gfx::Matrix& out) const override { out = m_world; }
    void SetWorld(const pallomir::gfx::Matrix& world) { m_world = world; }

    // The pool. Changing the capacity empties it (a parameter change, never per frame).
    void SetCapacity(std::uint32_t capacity);
    std::uint32_t GetCapacity() const { return std::uint32_t(m_particles.size()); }
    std::uint32_t GetCount() const { return m_uCount; }
    bool InUse(std::uint32_t index) const { return index < m_inUse.size() && m_inUse[index]; }
    const Particle& GetParticle(std::uint32_t index) const { return m_particles.at(index); }
    Particle& GetParticle(std::uint32_t index) { return m_particles.at(index); }
    // Frees an entry; one outside the pool throws "OverArray::Delete: Value out of range!".
    void FreeEntry(std::uint32_t index);
    // Takes the next free entry, searching on from the last one found and wrapping around;
    // -1 when the pool is full. The entry is reset to a fresh particle.
    std::int64_t TakeEntry();
    void Clear();

    // The drawn colour: the particle's own until age reaches the fade start's share of its
    // life, then mixed towards the death colour by a factor running from 0 there to 1 at
    // the end of its life.
    ParticleColor FadedColor(const Particle& p) const;

    // Seeds every random range of the system from one number (never leaving a state 0,
    // which the generator would keep for ever).
    void Seed(std::uint32_t seed);

    void SetDrawMode(int mode) { m_iDrawMode = mode == QUADS ? QUADS : POINT_SPRITES; }
    int GetDrawMode() const { return m_iDrawMode; }
    // The particle texture and, optionally, an alpha mask combined with it; empty for none.
    void SetTextures(const Tolvark::Data::CTQString& texture, const Tolvark::Data::CTQString& alphaMap);
    void SetBlending(std::uint32_t srcBlend, std::uint32_t destBlend, std::uint32_t blendOp);
    const std::vector<const Force*>& GetForces() const { return m_forces; }
    float GetEmissionCarry() const { return m_fCarry; }
    // The vertices written by the last draw.
    std::uint32_t GetLastVertexCount() const { return m_uLastVertices; }

    ParticleSettings settings;

protected:
    // One update step of dt seconds over the live particles: their own update, gravity and
    // the forces. Kinds add their own motion around it.
    virtual void Simulate(float dt);
    // How many particles (or bursts) the elapsed time owes, with the fractions carried.
    std::uint32_t EmissionCount(float dt);
    virtual void Emit(float dt);
    // Fills a fresh entry at its birth.
    virtual void Spawn(Particle& p);
    // Accelerates a live particle by gravity and the forces over dt.
    void Accelerate(Particle& p, float dt) const;
    virtual bool UsesQuads() const { return m_iDrawMode == QUADS; }
    virtual float ParticleSize(const Particle&) const { return settings.size; }
    // The colour a live particle is drawn in.
    virtual ParticleColor DrawColor(const Particle& p) const { return FadedColor(p); }
    // Six vertices (two triangles) of a live particle in quad mode.
    virtual void WriteQuad(const Particle& p, std::uint32_t color, QuadVertex* out) const;
    // Vertices drawn after the particles in the same buffer (as points), at most this many.
    virtual std::uint32_t ExtraPointCapacity() const { return 0; }
    virtual std::uint32_t WriteExtraPoints(PointVertex*) const { return 0; }
    // Anything a kind draws with buffers of its own after the particles.
    virtual void DrawExtras(float) {}
    std::uint32_t PackColor(const ParticleColor& c) const;
    void ApplyStates(bool pointSprites) const;
    void ResetPointStates() const;

    RandomRange m_lifeRandom, m_massRandom, m_positionRandom, m_directionRandom, m_colorRandom, m_kindRandom;
    // The camera's right and up axes and the world half size per unit of particle size,
    // taken from the core when a frame is drawn.
    pallomir::gfx::Vector3 m_right{1, 0, 0}, m_up{0, 1, 0}, m_eye;
    float m_fHalfPerSize = 0.5f;

private:
    bool EnsureBuffer(std::uint32_t bytes);
    std::uint32_t WriteVertices(void* data) const;
    void ReadCamera();

    std::vector<Particle> m_particles;
    std::vector<std::uint8_t> m_inUse;
    std::uint32_t m_uCount = 0;
    std::uint32_t m_uNextSearch = 0;
    float m_fPreviousTime = 0.0f;
    bool m_bStarted = false;
    float m_fCarry = 0.0f;
    int m_iDrawMode = POINT_SPRITES;
    std::vector<const Force*> m_forces;
    std::unique_ptr<Material> m_material;
    Tolvark::Data::CTQString m_CTexture, m_CAlphaMap;
    bool m_bTexturesDirty = false;
    pallomir::gfx::Matrix m_world, m_identity;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_pPointDeclaration, m_pQuadDeclaration;
    const pallomir::gfx::Device* m_pBufferDevice = nullptr;
    std::uint32_t m_uLastVertices = 0;
};

} // namespace quarn

#pragma once
// The directional blur: up to 200 copies of the input drawn over each other, each one
// sampling a rectangle a step smaller along the blur's direction and a little more
// transparent, so that the picture smears radially, horizontally or vertically. The
// reflexive form feeds each copy's result back into the input before the next copy.
#include "engine/effects/IInputEffect.h"
#include "engine/scene/Overlay.h"

#include <array>
#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class VertexBuffer;
} // namespace pallomir::gfx

namespace quarn {

class Material;

class Blur : public IInputEffect {
public:
    enum Type { RADIAL = 0, VERTICAL = 1, HORIZONTAL = 2, REFLEXIVE_RADIAL = 3 };
    static constexpr int kMaxQuads = 200;
    static constexpr int kQuadVertices = 6;
    static constexpr std::uint32_t kFvf = Overlay::kFvf; // XYZRHW | DIFFUSE | TEX1 = 324
    static constexpr std::uint32_t kBufferBytes = kMaxQuads * kQuadVertices * sizeof(OverlayVertex);
    static_assert(kBufferBytes == 33600);

    Blur();
    ~Blur() override;

    // Lays the quads over the rectangle in pixels.
    void Setup(float x, float y, float w, float h);
    // The input's size becomes the rectangle.
    void SetInput(RenderTarget* input) override;
    // Passes are cut to 200; rewrites the first quads.
    void Update(int type, int passes, float step);
    // Throws "No input set for blur." without an input.
    void Render(float seconds) override;

    Material& GetOwnMaterial() const { return *m_pMaterial; }
    int GetQuadCount() const { return m_iQuads; }
    // Vertex v of quad k as last computed.
    const OverlayVertex& GetVertex(int quad, int vertex) const
    {
        return m_vertices[quad * kQuadVertices + vertex];
    }

private:
    bool EnsureDeviceObjects();
    void Upload();

    std::array<OverlayVertex, kMaxQuads * kQuadVertices> m_vertices{};
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pBuffer;
    bool m_bDirty = true;
    int m_iType = RADIAL;
    int m_iQuads = 0;
    float m_fStep = 0.0f;
    float m_fSetupWidth = 0.0f, m_fSetupHeight = 0.0f;
    std::unique_ptr<Material> m_pMaterial;
};

} // namespace quarn

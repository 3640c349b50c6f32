#pragma once
// The grid distortion: the input drawn through a grid of N x N vertices whose texture
// coordinates move with time in one of seven patterns (waves, twirl, spirals, sine, fish
// eye, water), so the picture wobbles, twists or bulges.
#include "engine/effects/IInputEffect.h"
#include "engine/scene/Overlay.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pallomir::gfx {
class IndexBuffer;
class VertexBuffer;
} // namespace pallomir::gfx

namespace quarn {

class Plasma : public IInputEffect {
public:
    enum Type { DEFAULT = 0, TWIRL = 1, SPIRAL = 2, LITUUS_SPIRAL = 3, SINE = 4, FISH_EYE = 5, WATER = 6 };

    struct Settings {
        int type = DEFAULT;
        float amplitude = 5.0f;
        float frequency = 0.05f;
        float phase = 0.0f;
        float radius = 0.5f;
    };

    Plasma();
    ~Plasma() override;

    // The grid is rebuilt at the next draw.
    void SetDimension(int n);
    int GetDimension() const { return m_iDimension; }
    void Render(float seconds) override;

    // The texture coordinate of vertex (row i, column j) at time t on a grid of n per side
    // over w x h pixels.
    static void ComputeUV(const Settings& settings, int n, int w, int h, int i, int j, float t, float& u,
                          float& v);
    // Lays the grid out for w x h pixels from (x, y) and animates it for time t.
    void BuildGrid(float x, float y, int w, int h);
    void Animate(float t);
    const std::vector<OverlayVertex>& GetVertices() const { return m_vertices; }
    const std::vector<std::uint16_t>& GetIndices() const { return m_indices; }

    Settings settings;
    bool alphaBlend = true;
    std::uint32_t srcBlend = 5, destBlend = 6, blendOp = 1;
    std::uint32_t addressU = 3, addressV = 3;

private:
    bool EnsureDeviceObjects();

    int m_iDimension = 11;
    int m_iWidth = 0, m_iHeight = 0;
    std::vector<OverlayVertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pVertexBuffer;
    std::unique_ptr<pallomir::gfx::IndexBuffer> m_pIndexBuffer;
    bool m_bGridChanged = true;
    pallomir::gfx::Viewport m_gridViewport{0, 0, 0, 0, 0.0f, 0.0f};
};

} // namespace quarn

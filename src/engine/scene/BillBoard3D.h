#pragma once
// A picture on a unit quad (from -0.5 to 0.5 in x and y, facing -z) placed in a 3D scene by
// a world matrix and seen through a view and projection. It draws with its own material:
// the picture's texture modulated by white, blended when asked.
#include "engine/scene/BillBoard.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class VertexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace quarn {

struct BillBoard3DVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(BillBoard3DVertex) == 24);

class BillBoard3D : public BillBoard {
public:
    static constexpr std::uint32_t kFvf = 0x002 | 0x040 | 0x100; // XYZ | DIFFUSE | TEX1

    BillBoard3D();
    ~BillBoard3D() override;

    void SetTransforms(const pallomir::gfx::Matrix& world, const pallomir::gfx::Matrix& view,
                       const pallomir::gfx::Matrix& projection)
    {
        m_world = world, m_view = view, m_projection = projection;
    }
    const pallomir::gfx::Matrix& GetWorld() const { return m_world; }
    void SetBackfaceCulling(bool on) { m_bCulling = on; }
    void SetAlphaBlending(bool on) { m_bAlphaBlending = on; }
    // A device filter number for minifying, magnifying and mip filtering alike.
    void SetFilter(std::uint32_t filter) { m_uFilter = filter; }

    // The corners in strip order: top left, top right, bottom left, bottom right.
    static void BuildQuad(BillBoard3DVertex out[4]);
    void Render(float seconds) override;

private:
    bool EnsureDeviceObjects();
    void SetDrawStates();

    pallomir::gfx::Matrix m_world, m_view, m_projection;
    bool m_bCulling = false;
    bool m_bAlphaBlending = true;
    std::uint32_t m_uFilter = 2; // linear
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pVertexBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_pDeclaration;
};

} // namespace quarn

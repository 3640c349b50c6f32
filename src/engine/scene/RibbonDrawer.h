#pragma once
// Draws animated ribbons. The path is followed in path time (the demo time times the speed,
// from the ribbon's first key): a growing ribbon shows the whole path up to there, one of
// fixed length only the last stretch of the given path time. The shape across the path is
// a line, a flat band facing the viewer, or five fins round the path like a star. The
// geometry is built on the processor each frame, coloured by the material's diffuse colour.
#include "engine/scene/AnimatedRibbon.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pallomir::gfx {
class VertexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace quarn {

struct RibbonVertex {
    float x, y, z;
    std::uint32_t color;
};
static_assert(sizeof(RibbonVertex) == 16);

struct RibbonLook {
    enum Type { kGrow = 0, kFixedLength = 1 };
    enum Shape { kLine = 0, kQuad = 1, kStar5 = 2 };
    int type = kGrow;
    int shape = kQuad;
    float speed = 1.0f;
    float length = 1.0f;
};

class RibbonDrawer {
public:
    static constexpr std::uint32_t kFvf = 0x002 | 0x040; // XYZ | DIFFUSE
    // Samples along the drawn stretch of path at most, whatever its length.
    static constexpr std::size_t kMaxSamples = 2048;

    RibbonDrawer();
    ~RibbonDrawer();
    RibbonDrawer(const RibbonDrawer&) = delete;
    RibbonDrawer& operator=(const RibbonDrawer&) = delete;

    // The points of the path drawn at the demo time, in path order.
    static std::vector<pallomir::gfx::Vector3> Samples(const AnimatedRibbon& ribbon, const RibbonLook& look,
                                                       float seconds);
    // Line pairs for lines, triangles otherwise; toViewer points from the ribbon to the eye.
    static std::vector<RibbonVertex> Build(const std::vector<pallomir::gfx::Vector3>& samples,
                                           const RibbonLook& look, float width, std::uint32_t color,
                                           const pallomir::gfx::Vector3& toViewer);

    void Draw(const std::vector<RibbonVertex>& vertices, bool lines, const pallomir::gfx::Matrix& view,
              const pallomir::gfx::Matrix& projection);

private:
    bool EnsureCapacity(std::size_t vertices);

    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pVertexBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_pDeclaration;
    std::size_t m_capacity = 0;
};

} // namespace quarn

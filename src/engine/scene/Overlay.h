#pragma once
// A picture drawn as one screen-aligned quad: positioned, scaled and rotated in units of the
// output's size, tinted by a colour, with its own texture coordinates and address modes.
// The quad lives in a small dynamic vertex buffer of its own and is rebuilt only when a
// setting or the viewport changed.
#include "Data/Color.h"
#include "engine/scene/BillBoard.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class VertexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace quarn {

// One corner: pre-transformed position, packed colour, one texture coordinate.
struct OverlayVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 28);

class Overlay : public BillBoard {
public:
    static constexpr std::uint32_t kFvf = 0x004 | 0x040 | 0x100; // XYZRHW | DIFFUSE | TEX1
    static constexpr std::uint32_t kBufferBytes = 4 * sizeof(OverlayVertex);

    Overlay();
    ~Overlay() override;

    // Every setter marks the quad for rebuilding.
    void SetFullTarget(bool on) { m_bFullTarget = on, MarkDirty(); }
    void SetXPos(float x) { m_fXPos = x, MarkDirty(); }
    void SetYPos(float y) { m_fYPos = y, MarkDirty(); }
    void SetRotCenter(float x, float y) { m_fRotCenterX = x, m_fRotCenterY = y, MarkDirty(); }
    // Radians; positive turns clockwise on screen (y points down).
    void SetAngle(float radians) { m_fAngle = radians, MarkDirty(); }
    void SetXScale(float x) { m_fXScale = x, MarkDirty(); }
    void SetYScale(float y) { m_fYScale = y, MarkDirty(); }
    void SetScaleCenter(float x, float y) { m_fScaleCenterX = x, m_fScaleCenterY = y, MarkDirty(); }
    void SetRotCenterIsScaleCenter(bool on) { m_bRotCenterIsScaleCenter = on, MarkDirty(); }
    void SetZoom(float zoom) { m_fZoom = zoom, MarkDirty(); }
    void SetColor(const Color& color) { m_CColor = color, MarkDirty(); }
    void SetUV(float u, float v, float width, float height);
    void SetAddressModes(std::uint32_t u, std::uint32_t v) { m_uAddressU = u, m_uAddressV = v; }
    void SetAlphaBlending(bool on) { m_bAlphaBlending = on; }
    void SetOutputTarget(RenderTarget* target) override;
    void MarkDirty() { m_bDirty = true; }

    bool IsFullTarget() const { return m_bFullTarget; }
    float GetXPos() const { return m_fXPos; }
    float GetYPos() const { return m_fYPos; }
    float GetAngle() const { return m_fAngle; }
    float GetXScale() const { return m_fXScale; }
    float GetYScale() const { return m_fYScale; }
    float GetZoom() const { return m_fZoom; }
    const Color& GetColor() const { return m_CColor; }
    std::uint32_t GetAddressU() const { return m_uAddressU; }
    std::uint32_t GetAddressV() const { return m_uAddressV; }
    bool GetAlphaBlending() const { return m_bAlphaBlending; }
    bool IsDirty() const { return m_bDirty; }

    // The quad for an output of width x height pixels whose origin is (vx, vy), in
    // triangle-strip order.
    void BuildQuad(float vx, float vy, float width, float height, OverlayVertex out[4]) const;
    // Rebuilds the quad when the viewport or a setting changed.
    void UpdateGeometry();
    void Render(float seconds) override;

    pallomir::gfx::VertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer.get(); }

private:
    bool EnsureDeviceObjects();
    void MakeOutputCurrent();
    void SetDrawStates();

    bool m_bFullTarget = false;
    float m_fXPos = 0, m_fYPos = 0;
    float m_fRotCenterX = 0.5f, m_fRotCenterY = 0.5f;
    float m_fAngle = 0;
    float m_fXScale = 1, m_fYScale = 1;
    float m_fScaleCenterX = 0.5f, m_fScaleCenterY = 0.5f;
    bool m_bRotCenterIsScaleCenter = false;
    float m_fZoom = 1;
    Color m_CColor{1, 1, 1, 1};
    float m_fU = 0, m_fV = 0, m_fUVWidth = 1, m_fUVHeight = 1;
    std::uint32_t m_uAddressU = 1, m_uAddressV = 1; // wrap
    bool m_bAlphaBlending = false;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pVertexBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_pDeclaration;
    pallomir::gfx::Viewport m_cachedViewport{0, 0, 0, 0, 0.0f, 0.0f};
    bool m_bDirty = true;
};

} // namespace quarn

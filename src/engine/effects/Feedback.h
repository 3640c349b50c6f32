#pragma once
// The feedback trail: each frame the previous frame's picture (kept in a scratch target) is
// blended over the new input, optionally zoomed in a little, so moving things leave a
// fading, growing trail. The result goes to the output.
#include "engine/effects/IInputEffect.h"
#include "engine/scene/Overlay.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class IndexBuffer;
class VertexBuffer;
} // namespace pallomir::gfx

namespace quarn {

class Feedback : public IInputEffect {
public:
    static constexpr const char* kScratchName = "<FEEDBACK_SCRATCH>";
    static constexpr std::uint32_t kScratchSize = 512;

    Feedback();
    ~Feedback() override;

    void SetAlphaStep(float alpha);
    void SetZoomStep(float zoom);
    void SetZoomEnabled(bool on) { m_bZoom = on; }
    void Render(float seconds) override;

    float GetAlphaStep() const { return m_fAlphaStep; }
    float GetZoomStep() const { return m_fZoomStep; }
    bool IsZoomEnabled() const { return m_bZoom; }
    // Corner i (top-left, top-right, bottom-right, bottom-left) of the zoomed quad.
    const OverlayVertex& GetZoomedCorner(int i) const { return m_zoomed[i]; }
    RenderTarget* GetScratchTarget() const { return m_pScratch.get(); }

private:
    enum QuadIndex { PLAIN = 0, ZOOMED = 1, OUTPUT = 2 };
    bool EnsureDeviceObjects(std::uint32_t width, std::uint32_t height);
    void BuildQuads();
    void Upload(int quad, const OverlayVertex* corners);
    void DrawQuad(int quad);

    std::unique_ptr<RenderTarget> m_pScratch;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pBuffers[3];
    std::unique_ptr<pallomir::gfx::IndexBuffer> m_pIndices;
    OverlayVertex m_plain[4]{}, m_zoomed[4]{}, m_output[4]{};
    bool m_bDirty = true;
    float m_fAlphaStep = 0.98f;
    float m_fZoomStep = 0.01f;
    bool m_bZoom = false;
    RenderTarget* m_pLastInput = nullptr;
    std::uint32_t m_uWidth = 0, m_uHeight = 0;
    pallomir::gfx::Viewport m_outputViewport{0, 0, 0, 0, 0.0f, 0.0f};
};

} // namespace quarn

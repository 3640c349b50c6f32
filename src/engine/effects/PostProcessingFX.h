#pragma once
// The base of the full-screen effects. The picture it works on is its input target, or,
// without one, a copy of what has been drawn so far inside the current viewport of the
// current target (the scratch target "<post_fx_scratch_tex>"). It draws with a quad in clip
// space that covers its destination unless SetGeometry says otherwise.
//
// Effects driven by effect files derive from it as well: they bind the source that
// AcquireSource gives as their input texture and draw the quad once per pass.
//
// Device objects (the quad, the scratch target) are made at the first draw, on the thread
// that draws: effects are also created where no device calls may be made.
#include "Data/CTQString.h"
#include "engine/effects/IInputEffect.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace pallomir::gfx {
class Texture;
class VertexBuffer;
} // namespace pallomir::gfx

namespace quarn {

class Material;

// One corner of the quad: clip-space position, packed colour, one texture coordinate.
struct PostQuadVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(PostQuadVertex) == 24);

class PostProcessingFX : public IInputEffect {
public:
    static constexpr std::uint32_t kFvf = 0x002 | 0x040 | 0x100; // XYZ | DIFFUSE | TEX1 = 322
    static constexpr const char* kScratchName = "<post_fx_scratch_tex>";
    static constexpr const char* kMaterialName = "<post_fx_mat>";

    // The size is the scratch size used only while no back buffer exists.
    PostProcessingFX(const Tolvark::Data::CTQString& name, std::uint32_t width, std::uint32_t height);
    ~PostProcessingFX() override;

    void SetInput(RenderTarget* input) override;
    // The clip-space rectangle the quad covers; (-1, -1, 2, 2) is the whole destination.
    void SetGeometry(float x, float y, float w, float h);
    // Recreates the scratch target at the back-buffer size when its size differs.
    void MatchScratchSize();
    // Recreates the scratch target at the given size (kept until the next match).
    void ResizeScratch(std::uint32_t width, std::uint32_t height);

    const Tolvark::Data::CTQString& GetName() const { return m_CName; }
    RenderTarget* GetScratchTarget() const { return m_pScratch.get(); }
    // The four corners as last written.
    const PostQuadVertex* GetQuad() const { return m_quad; }
    const pallomir::gfx::Matrix& GetProjection() const { return m_projection; }

protected:
    // The picture to read this frame, with its size in texels.
    struct Source {
        pallomir::gfx::Texture* texture = nullptr;
        std::uint32_t width = 0, height = 0;
    };

    // Makes the quad and the scratch target when missing; false without a device.
    bool EnsureDeviceObjects();
    // The input's picture, or the current viewport copied into the scratch target.
    Source AcquireSource();
    // Stream 0 := the quad with its stride and FVF.
    void BindQuad();
    void DrawQuad();

    pallomir::gfx::Matrix m_world;
    pallomir::gfx::Matrix m_projection;
    Tolvark::Data::CTQString m_CName;

private:
    void WriteQuad();
    void CreateScratch(std::uint32_t width, std::uint32_t height);

    std::unique_ptr<RenderTarget> m_pScratch;
    std::uint32_t m_uScratchWidth, m_uScratchHeight;
    bool m_bMatchScratch = true;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pQuad;
    PostQuadVertex m_quad[4];
    bool m_bQuadDirty = true;
};

} // namespace quarn

/*
 * Draws a text as textured triangles placed in back-buffer pixels. DrawText makes sure of the
 * buffer and the atlas, sets the states, lets BuildVertices write the glyph quads straight into
 * the locked vertex buffer and draws them with one call. BuildVertices and SetDrawStates have to
 * agree: the vertices are measured from the centre of the back buffer, and the projection scales
 * them from there to clip space.
 */
#include "engine/font/Font2D.h"

#include "Data/Color.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "platform/gfx/Device.h"

namespace gfx = pallomir::gfx;

namespace quarn {

int Font2D::BuildVertices(float x, float y, std::uint32_t color, std::string_view text, float backBufferWidth,
                          float backBufferHeight, FontVertex* out) const
{
    const float atlasWidth = float(GetAtlasWidth());
    const float atlasHeight = float(GetAtlasHeight());
    const float scale = GetScale();
    // The projection puts the origin at the centre; the half pixel lines quad edges up with
    // pixel edges.
    const float originX = backBufferWidth / 2 + 0.5f;
    const float originY = backBufferHeight / 2 + 0.5f;
    // The spacing is taken off twice per glyph: a width of 20 with spacing 4 and extra spacing 1
    // advances by 20 - 2 * 3 = 14. One more unit of extra spacing therefore adds two pixels.
    const float advanceCut = 2.0f * float(GetSpacing() - GetExtraSpacing());
    const FontGlyph& space = *GetGlyph(' ');
    float sx = x;
    int count = 0;
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            sx = x;
            y += (space.bottom - space.top) * atlasHeight;
            continue;
        }
        const FontGlyph* glyph = GetGlyph(c);
        // A character without a glyph, such as a tab or a byte above 127, is left out and does not
        // move the pen; a space moves the pen but gets no quad.
        if (!glyph) continue;
        const float w = (glyph->right - glyph->left) * atlasWidth * scale;
        const float h = (glyph->bottom - glyph->top) * atlasHeight * scale;
        if (c != ' ') {
            const float l = sx - originX, r = sx + w - originX;
            const float t = y - originY, b = y + h - originY;
            // Both triangles run clockwise on the screen, which the CULL_CCW of SetDrawStates
            // keeps. With the corners in the opposite order the text would be culled.
            const FontVertex quad[6] = {
                {l, b, 0, color, glyph->left, glyph->bottom},  {l, t, 0, color, glyph->left, glyph->top},
                {r, b, 0, color, glyph->right, glyph->bottom}, {r, t, 0, color, glyph->right, glyph->top},
                {r, b, 0, color, glyph->right, glyph->bottom}, {l, t, 0, color, glyph->left, glyph->top},
            };
            for (const FontVertex& vertex : quad)
                out[count++] = vertex;
            if (std::uint32_t(count) > kMaxVertices) return -1;
        }
        sx += w - advanceCut;
    }
    return count;
}

void Font2D::SetDrawStates(const Color& color, std::uint32_t flags)
{
    Core& core = Core::Instance();
    const float width = float(core.GetBackBufferWidth()), height = float(core.GetBackBufferHeight());
    gfx::Matrix projection;
    // On a back buffer 800 wide, x = 200 is stored as -200.5 and comes out at -0.50125. The y
    // scale is negative because text y grows downward and clip-space y upward.
    projection.m[0][0] = 2.0f / width;
    projection.m[1][1] = -2.0f / height;
    core.TQSetWorld(gfx::Matrix::Identity());
    core.TQSetView(gfx::Matrix::Identity());
    core.TQSetProjection(projection);

    core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    // With this reference the alpha test drops pixels whose alpha comes out as 0, such as the
    // empty parts of a glyph's cell.
    core.TQSetRenderState(gfx::RS_ALPHAREF, 1);
    core.TQSetRenderState(gfx::RS_ALPHAFUNC, gfx::CMP_GREATEREQUAL);
    core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    core.TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_FALSE);
    core.TQSetRenderState(gfx::RS_STENCILENABLE, 0);
    core.TQSetRenderState(gfx::RS_COLORVERTEX, 1);
    core.TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);

    Material& material = *GetFontMaterial();
    if (material.GetDiffuse().GetPacked() != color.GetPacked()) material.SetDiffuse(color);
    material.Apply();
    if (ShaderStage* stage = material.GetFirstShaderStage()) {
        ShaderLayer& layer = stage->GetLayer(0);
        layer.colorOp = gfx::TOP_MODULATE;
        layer.colorArg1 = gfx::TA_TEXTURE;
        layer.colorArg2 = gfx::TA_DIFFUSE;
        stage->Apply();
    }
    const std::uint32_t filter = (flags & DRAW_FILTERED) ? gfx::TEXF_LINEAR : gfx::TEXF_POINT;
    core.TQSetSamplerState(0, gfx::SAMP_MINFILTER, filter);
    core.TQSetSamplerState(0, gfx::SAMP_MAGFILTER, filter);
    core.TQSetVertexDeclaration(GetDeclaration());
    if (core.TQSetFVF(kFvf) < 0) Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set fvf.");
}

void Font2D::DrawText(float x, float y, const Color& color, std::string_view text, std::uint32_t flags)
{
    Core& core = Core::Instance();
    if (!IsCreated() || !GetFontMaterial() || !core.GetDevice() || !EnsureDeviceObjects()) return;
    // Comes before SetDrawStates, because the material applied there refers to the atlas by its
    // name in the texture manager.
    EnsureAtlasRegistered();
    SetDrawStates(color, flags);
    void* data = nullptr;
    if (!gfx::Succeeded(GetVertexBuffer()->Lock(0, kBufferBytes, &data, gfx::LOCK_DISCARD)) || !data) return;
    const int count = BuildVertices(x, y, color.GetPacked(), text, float(core.GetBackBufferWidth()),
                                    float(core.GetBackBufferHeight()), static_cast<FontVertex*>(data));
    GetVertexBuffer()->Unlock();
    // The count is 0 when the text has no visible glyph and -1 when it goes over kMaxVertices;
    // such a text is left out whole, not cut short. Blending is switched off here as it is after a
    // draw.
    if (count <= 0) {
        core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        return;
    }
    core.TQSetStreamSource(0, GetVertexBuffer(), sizeof(FontVertex));
    core.TQFlushStates();
    // Each visible glyph has six vertices, so five glyphs give 30 vertices and 10 triangles.
    core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLELIST, 0, std::uint32_t(count) / 3);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
}

} // namespace quarn

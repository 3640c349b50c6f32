#pragma once
// A bitmap font built at run time: the printable ASCII characters of a face, drawn white
// into one A4R4G4B4 texture (the atlas) with each glyph's texture rectangle kept. The atlas
// lives in the texture manager under the font's own name, the material that draws it with
// the font. Device objects (the atlas's texture, the vertex buffer and declaration) are
// made at the first draw, on the drawing thread: fonts are also built where the device must
// not be touched (the editor's listener, type listings).
#include "Data/CTQString.h"
#include "engine/scene/Renderable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx {
class VertexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace Tolvark::Platform {
class CTQFont;
struct TQCoverageBitmap;
} // namespace Tolvark::Platform

namespace quarn {

class Material;

// One vertex of a glyph quad: position, packed ARGB colour, one texture coordinate.
struct FontVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(FontVertex) == 24);

// A glyph's cell in the atlas as texture coordinates.
struct FontGlyph {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Font : public Renderable {
public:
    enum : std::uint8_t { STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_UNDERLINE = 4 };
    static constexpr int kFirstGlyph = 32;
    static constexpr int kLastGlyph = 127;
    static constexpr std::uint32_t kFvf = 0x002 | 0x040 | 0x100; // XYZ | DIFFUSE | TEX1
    static constexpr std::uint32_t kBufferBytes = 0x48000;
    static constexpr std::uint32_t kBufferVertices = kBufferBytes / sizeof(FontVertex);
    static constexpr std::uint32_t kFirstAtlasSize = 128;
    // Without a device to ask, atlases grow up to this side.
    static constexpr std::uint32_t kDefaultMaxTextureSize = 4096;

    // Takes the next instance number; the atlas is built by Create.
    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Builds the atlas of the face at `height` points (96 dots per inch times `scale`) with
    // the style flags. Throws CTQException (logged) when the face cannot be made or painted;
    // the font then stays as it was.
    void Create(const Tolvark::Data::CTQString& face, int height, std::uint8_t flags, float scale = 1.0f);

    const Tolvark::Data::CTQString& GetFace() const { return m_CFace; }
    int GetHeight() const { return m_iHeight; }
    std::uint8_t GetFlags() const { return m_byFlags; }
    float GetScale() const { return m_fTextScale; }
    int GetSpacing() const { return m_iSpacing; }
    int GetExtraSpacing() const { return m_iExtraSpacing; }
    void SetExtraSpacing(int pixels) { m_iExtraSpacing = pixels; }
    std::uint32_t GetAtlasWidth() const { return m_uAtlasWidth; }
    std::uint32_t GetAtlasHeight() const { return m_uAtlasHeight; }
    // Characters 32 to 127; others give null.
    const FontGlyph* GetGlyph(unsigned char c) const;
    int GetInstance() const { return m_iInstance; }
    const Tolvark::Data::CTQString& GetTextureName() const { return m_CTextureName; }
    const Tolvark::Data::CTQString& GetMaterialName() const;
    Material* GetFontMaterial() const { return m_pMaterial; }
    bool IsCreated() const { return m_uAtlasWidth != 0; }

    // The 16-bit atlas texel of a 32-bit pixel of white text on black: its low byte, cut to
    // four bits, is the alpha; the colour is white. Alpha 0 is all zero.
    static std::uint16_t AtlasTexel(std::uint32_t pixel);
    // The atlas texels of a coverage bitmap (coverage is what the low byte of a drawn
    // white-on-black pixel holds).
    static std::uint16_t AtlasTexelOfCoverage(std::uint8_t coverage)
    {
        return AtlasTexel(0xFF000000u | std::uint32_t(coverage) * 0x010101u);
    }
    // Texture names of instance numbers.
    static Tolvark::Data::CTQString TextureNameOf(int instance);
    static Tolvark::Data::CTQString MaterialNameOf(int instance);

protected:
    // The buffer and declaration for drawing, made or remade (after a device change) on the
    // calling thread. False when there is no device or it refused the buffer.
    bool EnsureDeviceObjects();
    // Registers the atlas again when the texture manager does not hold it (a font built
    // before the engine's managers, or kept across an engine restart).
    void EnsureAtlasRegistered();
    pallomir::gfx::VertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer.get(); }
    pallomir::gfx::VertexDeclaration* GetDeclaration() const { return m_pDeclaration.get(); }

private:
    struct Atlas;
    static std::uint32_t MaxTextureSize();
    void BuildAtlas(Atlas& atlas) const;
    void InstallAtlas(Atlas& atlas);

    Tolvark::Data::CTQString m_CFace;
    int m_iHeight = 0;
    std::uint8_t m_byFlags = 0;
    float m_fTextScale = 1.0f;
    int m_iSpacing = 0;
    int m_iExtraSpacing = 0;
    std::uint32_t m_uAtlasWidth = 0;
    std::uint32_t m_uAtlasHeight = 0;
    std::array<FontGlyph, kLastGlyph - kFirstGlyph + 1> m_glyphs{};
    std::vector<std::uint16_t> m_atlasTexels;

    int m_iInstance = 0;
    Tolvark::Data::CTQString m_CTextureName;
    std::unique_ptr<Material> m_pOwnMaterial;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_pVertexBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_pDeclaration;
    bool m_bDeclarationLogged = false;
};

} // namespace quarn

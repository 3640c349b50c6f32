/*
 * Turns a typeface into a texture atlas with a table of glyph rectangles, and keeps what is needed
 * to draw with it. Create fills a separate Atlas through BuildAtlas, which throws when the face
 * cannot be made or painted, and InstallAtlas then moves the result into the font. The instance
 * number taken in the constructor goes into the texture and material names, and the font's
 * material refers to the atlas by that texture name. The texels stay with the font, so that
 * EnsureAtlasRegistered can hand them over again.
 */
#include "engine/font/Font.h"

#include "Data/CTQInstanceCounter.h"
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/font/FontAtlasTexture.h"
#include "engine/material/Material.h"
#include "engine/resources/TextureManager.h"
#include "platform/font/CTQFont.h"
#include "platform/font/TQAlphabetAtlas.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace gfx = pallomir::gfx;
namespace pf = Tolvark::Platform;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;

namespace quarn {

namespace {

constexpr const char* kCounterType = "class quarn::Font";
constexpr int kMaxPixelHeight = 2048;

// The offsets follow FontVertex: the position takes bytes 0 to 11, the colour 12 to 15 and the
// texture coordinates 16 to 23, 24 bytes in all. Change both together, along with kFvf.
const gfx::VertexElement kDeclaration[] = {
    {0, 0, gfx::DECLTYPE_FLOAT3, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_POSITION, 0},
    {0, 12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_COLOR, 0},
    {0, 16, gfx::DECLTYPE_FLOAT2, gfx::DECLMETHOD_DEFAULT, gfx::DECLUSAGE_TEXCOORD, 0},
    gfx::kDeclEnd,
};

// The instance numbers of live fonts. The count alone would hand a number of a living font
// to a new one after an older font went (three fonts, the first destroyed: the count says
// 3 again), and the new atlas would replace the living font's under the same name.
std::mutex g_instanceLock;
std::set<int> g_liveInstances;

int AcquireInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    int number = Tolvark::Common::CTQInstanceCounter::Instance().Increment(kCounterType);
    // The count is used if it is free; otherwise the lowest free number is searched from 1. With 2
    // and 3 alive the count becomes 3, which is taken, so the new font gets 1.
    if (g_liveInstances.count(number))
        for (number = 1; g_liveInstances.count(number); ++number) {
        }
    g_liveInstances.insert(number);
    return number;
}

void ReleaseInstance(int number)
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    g_liveInstances.erase(number);
    try {
        Tolvark::Common::CTQInstanceCounter::Instance().Decrement(kCounterType);
    } catch (const CTQException&) {
        // Already on record in the error log; a destructor must not throw.
    }
}

std::unique_ptr<pf::CTQFont> MakeFace(const CTQString& face, int height, std::uint8_t flags, float scale,
                                      std::string& error)
{
    pf::TQFontRequest request;
    request.face = face.Str();
    request.pixelHeight = pf::TQPointsToPixels(height, scale);
    request.bold = (flags & Font::STYLE_BOLD) != 0;
    request.italic = (flags & Font::STYLE_ITALIC) != 0;
    request.underline = (flags & Font::STYLE_UNDERLINE) != 0;
    return pf::CTQFont::Create(request, error);
}

bool Fits(const pf::CTQFont& face, std::uint32_t size, pf::TQAlphabet& layout)
{
    return pf::TQPaintAlphabet(face, size, size, layout) == pf::TQPaintResult::Ok;
}

} // namespace

// Everything a new atlas consists of, built before anything of the font changes.
struct Font::Atlas {
    CTQString face;
    int height = 0;
    std::uint8_t flags = 0;
    float scale = 1.0f;
    std::unique_ptr<pf::CTQFont> font;
    std::uint32_t size = kFirstAtlasSize;
    pf::TQAlphabet layout;
    std::vector<std::uint16_t> texels;
};

// The texture name is made from m_iInstance, which is declared earlier in the class and so is
// already set; keep the members in that order.
Font::Font() : m_iInstance(AcquireInstance()), m_CTextureName(TextureNameOf(m_iInstance))
{
    m_pOwnMaterial = std::make_unique<Material>(MaterialNameOf(m_iInstance));
    m_pOwnMaterial->SetAlphaBlending(true);
    m_pMaterial = m_pOwnMaterial.get();
}

Font::~Font()
{
    // The texture goes before the number is released: once the number is free, a new font may take
    // it and register its own atlas under the same name.
    if (TextureManager* manager = GetTextureManager()) manager->RemoveRessource(m_CTextureName);
    ReleaseInstance(m_iInstance);
}

CTQString Font::TextureNameOf(int instance)
{
    return instance == 1 ? CTQString("Quarn_Font_Texture")
                         : CTQString::Format("<Quarn_Font_Texture_%d>", instance);
}

CTQString Font::MaterialNameOf(int instance)
{
    return CTQString::Format("<Quarn_Font_Material_%d>", instance);
}

const CTQString& Font::GetMaterialName() const
{
    return m_pOwnMaterial->GetName();
}

const FontGlyph* Font::GetGlyph(unsigned char c) const
{
    if (c < kFirstGlyph || c > kLastGlyph) return nullptr;
    return &m_glyphs[c - kFirstGlyph];
}

std::uint16_t Font::AtlasTexel(std::uint32_t pixel)
{
    // A pixel 0xFF808080 has the low byte 0x80, which gives alpha 8 and the texel 0x8FFF. Low
    // bytes below 0x10 come out as alpha 0, so the faintest edge pixels disappear.
    const std::uint16_t alpha = std::uint16_t((pixel & 0xFFu) >> 4);
    return alpha == 0 ? 0x0000 : std::uint16_t(alpha << 12 | 0x0FFF);
}

std::uint32_t Font::MaxTextureSize()
{
    const gfx::Device* device = Core::Instance().GetDevice();
    const int caps = device ? device->Caps().maxTextureSize : 0;
    return caps > 0 ? std::uint32_t(caps) : kDefaultMaxTextureSize;
}

void Font::Create(const CTQString& face, int height, std::uint8_t flags, float scale)
{
    Atlas atlas;
    atlas.face = face;
    atlas.height = height;
    atlas.flags = flags;
    atlas.scale = scale;
    BuildAtlas(atlas);
    InstallAtlas(atlas);
}

// Finds a scale and a size first and paints last. The first loop cuts the scale by a tenth until
// the face is at most kMaxPixelHeight high: 2000 points at 96 dots per inch are about 2667 pixels,
// and three cuts (scale 0.729) bring them to about 1944. A height of 0 or less skips the loop.
void Font::BuildAtlas(Atlas& atlas) const
{
    std::string error;
    // A face larger than the rasteriser makes would give an atlas larger than any device
    // takes: start at the reduced scale that the largest texture would force anyway.
    while (atlas.height > 0 && pf::TQPointsToPixels(atlas.height, atlas.scale) > kMaxPixelHeight)
        atlas.scale *= 0.9f;
    atlas.font = MakeFace(atlas.face, atlas.height, atlas.flags, atlas.scale, error);
    if (!atlas.font) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn]: Could not create font, return value: 0\n");
        Tolvark::IO::TQLogErrorNoThrow("[quarn][font]: " + error + "\n");
        throw CTQException("Initialization of quarn::Font failed.");
    }
    const std::uint32_t limit = MaxTextureSize();
    std::uint32_t needed = kFirstAtlasSize;
    // Doubling past the device's largest texture only tells how much smaller to draw.
    while (!Fits(*atlas.font, needed, atlas.layout) && needed < (1u << 30))
        needed *= 2;
    atlas.size = needed;
    // With a limit of 4096, a face made at scale 1 that needs 8192 is drawn at scale 0.5 in the
    // largest texture, and if that does not fit, at 0.45, 0.405 and so on. The scale sets the
    // pixel height of the face, so each try makes a new one.
    if (needed > limit) {
        atlas.size = limit;
        atlas.scale = float(limit) / float(needed);
        for (;;) {
            atlas.font = MakeFace(atlas.face, atlas.height, atlas.flags, atlas.scale, error);
            if (!atlas.font) {
                Tolvark::IO::TQLogErrorNoThrow("[quarn]<Font>: Creating GDI Font failed!");
                throw CTQException("Initialization of Font failed.");
            }
            if (Fits(*atlas.font, atlas.size, atlas.layout)) break;
            atlas.scale *= 0.9f;
        }
    }
    // The trials in Fits were given no bitmap. This pass paints the same face at the same size, so
    // that the cells in the layout and the pixels belong together.
    pf::TQCoverageBitmap coverage(atlas.size, atlas.size);
    if (pf::TQPaintAlphabet(*atlas.font, atlas.size, atlas.size, atlas.layout, &coverage) !=
        pf::TQPaintResult::Ok) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn]: Failed to render alphabet onto texture.\n");
        throw CTQException("Failed to initialize quarn::Font.");
    }
    atlas.texels.resize(coverage.pixels.size());
    std::transform(coverage.pixels.begin(), coverage.pixels.end(), atlas.texels.begin(),
                   AtlasTexelOfCoverage);
}

void Font::InstallAtlas(Atlas& atlas)
{
    m_CFace = atlas.face;
    m_iHeight = atlas.height;
    m_byFlags = atlas.flags;
    m_fTextScale = atlas.scale;
    m_iSpacing = atlas.layout.spacing;
    m_uAtlasWidth = atlas.size;
    m_uAtlasHeight = atlas.size;
    const float size = float(atlas.size);
    for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
        const pf::TQAlphabetCell& cell = atlas.layout.Cell(static_cast<unsigned char>(c));
        // Cell edges are pixels in the atlas, and dividing by its side makes them texture
        // coordinates: left = 32 in an atlas of 128 gives 0.25.
        m_glyphs[c - kFirstGlyph] = FontGlyph{float(cell.left) / size, float(cell.top) / size,
                                              float(cell.right) / size, float(cell.bottom) / size};
    }
    m_atlasTexels = std::move(atlas.texels);
    // EnsureAtlasRegistered returns at once when the name is already held, so the old atlas has to
    // go first; otherwise the new glyph rectangles would be used on the old texels.
    if (TextureManager* manager = GetTextureManager()) manager->RemoveRessource(m_CTextureName);
    EnsureAtlasRegistered();
    // The stage is made once, and later calls of Create just set the texture name again. White
    // texels multiplied by the vertex colour give the text colour, and the two alphas are
    // multiplied as well.
    if (!m_pOwnMaterial->GetFirstShaderStage()) {
        auto stage = std::make_unique<ShaderStage>();
        stage->SetLayerCount(1);
        ShaderLayer& layer = stage->GetLayer(0);
        layer.colorOp = gfx::TOP_MODULATE;
        layer.colorArg1 = gfx::TA_TEXTURE;
        layer.colorArg2 = gfx::TA_DIFFUSE;
        layer.alphaOp = gfx::TOP_MODULATE;
        layer.alphaArg1 = gfx::TA_TEXTURE;
        layer.alphaArg2 = gfx::TA_DIFFUSE;
        m_pOwnMaterial->SetShaderStage(Material::kBaseStage, std::move(stage));
    }
    m_pOwnMaterial->GetFirstShaderStage()->SetTextureName(0, m_CTextureName);
}

void Font::EnsureAtlasRegistered()
{
    TextureManager* manager = GetTextureManager();
    if (!manager || m_atlasTexels.empty() || manager->HasRessource(m_CTextureName)) return;
    manager->RegisterRessource(
        std::make_unique<FontAtlasTexture>(m_CTextureName, m_uAtlasWidth, m_uAtlasHeight, m_atlasTexels),
        true);
}

bool Font::EnsureDeviceObjects()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // Objects of an earlier device (the engine was restarted) are of no use any more.
    const bool stale =
        m_pVertexBuffer && (m_pVertexBuffer->IsOrphaned() || &m_pVertexBuffer->GetDevice() != device);
    if (m_pVertexBuffer && !stale) return true;
    m_pVertexBuffer = device->CreateVertexBuffer(kBufferBytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                                 kFvf, gfx::POOL_DEFAULT);
    m_pDeclaration = device->CreateVertexDeclaration(kDeclaration);
    // A missing declaration is logged once per font and does not count as a failure; the result
    // depends on the buffer alone.
    if (!m_pDeclaration && !m_bDeclarationLogged) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn][font]: Unable to create vertex declaration.");
        m_bDeclarationLogged = true;
    }
    return m_pVertexBuffer != nullptr;
}

} // namespace quarn

// Building a font's atlas without a device: its size, the glyph table, the 16-bit texels,
// and the names fonts give their atlas and material.
#include "Data/Exceptions/CTQException.h"
#include "engine/font/Font2D.h"
#include "engine/font/FontAtlasTexture.h"
#include "engine/material/Material.h"
#include "engine/resources/TextureManager.h"
#include "platform/font/CTQFont.h"
#include "platform/font/TQAlphabetAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace pf = Tolvark::Platform;
using quarn::Font;
using quarn::Font2D;

namespace {

// Builds a platform face with the settings a Font2D of the same size should use, turning points
// into pixels first. The tests measure and paint with it to get reference values that do not come
// from the Font2D under test.
std::unique_ptr<pf::CTQFont> Face(int points, bool bold = false)
{
    pf::TQFontRequest request;
    request.face = "Arial";
    request.pixelHeight = pf::TQPointsToPixels(points);
    request.bold = bold;
    std::string error;
    return pf::CTQFont::Create(request, error);
}

// Fonts register their atlas with the TextureManager singleton, so it exists before the test body
// and is released after it. Fonts local to a test body are destroyed before TearDown runs.
class FontAtlas : public ::testing::Test {
protected:
    void SetUp() override { quarn::TextureManager::Instance(); }
    void TearDown() override { quarn::TextureManager::Release(); }
};

TEST_F(FontAtlas, IsTheSmallestDoublingFrom128ThatHoldsTheAlphabet)
{
    for (int points : {6, 20, 48, 90}) {
        SCOPED_TRACE(points);
        Font2D font;
        font.Create("Arial", points, 0);
        const std::uint32_t size = font.GetAtlasWidth();
        EXPECT_EQ(size, font.GetAtlasHeight());
        EXPECT_GE(size, 128u);
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 384 & 383
        // leaves 256.
        EXPECT_EQ(size & (size - 1), 0u) << "a power of two";
        EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);
        auto face = Face(points);
        pf::TQAlphabet layout;
        // Painting the same alphabet again shows that this size is enough; the half-size attempt
        // below must run out of room, which makes it the smallest that works.
        EXPECT_EQ(pf::TQPaintAlphabet(*face, size, size, layout), pf::TQPaintResult::Ok);
        // 128 is where the doubling starts, so no smaller size was tried.
        if (size > 128) {
            EXPECT_EQ(pf::TQPaintAlphabet(*face, size / 2, size / 2, layout), pf::TQPaintResult::MoreData);
        }
    }
}

TEST_F(FontAtlas, GlyphTableHoldsEachCharactersPaddedCell)
{
    Font2D font;
    font.Create("Arial", 20, 0);
    auto face = Face(20);
    // The spacing is 30 percent of the text height, rounded up: a height of 33 pixels gives 9.9
    // and so 10.
    const int spacing = int(std::ceil(0.3 * face->MeasureText("x").cy));
    EXPECT_EQ(font.GetSpacing(), spacing);
    const float size = float(font.GetAtlasWidth());
    for (int c = 32; c <= 126; ++c) {
        SCOPED_TRACE(c);
        const quarn::FontGlyph& glyph = *font.GetGlyph(static_cast<unsigned char>(c));
        const pf::TQTextExtent extent = face->MeasureText(std::string(1, char(c)));
        // Glyph edges are fractions of the atlas, so multiplying by its size gives pixels again.
        // The width carries the spacing on both sides: a character 10 wide with a spacing of 10
        // has a cell 30 wide. The height has no padding.
        EXPECT_NEAR((glyph.right - glyph.left) * size, float(extent.cx + 2 * spacing), 1e-3f);
        EXPECT_NEAR((glyph.bottom - glyph.top) * size, float(extent.cy), 1e-3f);
        EXPECT_GE(glyph.left, 0.0f);
        EXPECT_GE(glyph.top, 0.0f);
        EXPECT_LE(glyph.right, 1.0f);
        EXPECT_LE(glyph.bottom, 1.0f);
    }
    const quarn::FontGlyph& del = *font.GetGlyph(127);
    EXPECT_EQ(del.right - del.left, 0.0f) << "127 is never painted";
    // The table runs from 32 to 127; the codes just outside it must give null, not a neighbouring
    // glyph.
    EXPECT_EQ(font.GetGlyph(31), nullptr);
    EXPECT_EQ(font.GetGlyph(128), nullptr);
}

TEST(FontTexels, AreWhiteWithTheLowByteCutToFourBitsOfAlpha)
{
    struct Case {
        std::uint32_t pixel;
        std::uint16_t texel;
    };
    // The alpha is the upper four bits of the low byte: 0x12345678 has the low byte 0x78, which
    // gives 7 and the texel 0x7FFF. A low byte under 0x10 has no alpha left, and the texel is then
    // 0x0000, not 0x0FFF.
    const Case cases[] = {
        {0x00000000u, 0x0000}, {0xFFFFFF0Fu, 0x0000}, {0x00000010u, 0x1FFF}, {0x00000080u, 0x8FFF},
        {0xFFFFFFFFu, 0xFFFF}, {0x000000F0u, 0xFFFF}, {0x12345678u, 0x7FFF}, // only the low byte counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font::AtlasTexel(c.pixel), c.texel) << std::hex << c.pixel;
}

TEST_F(FontAtlas, IsRegisteredAsA4R4G4B4WithInkWhereTheGlyphsAre)
{
    Font2D font;
    font.Create("Arial", 20, 0);
    // The manager hands out the general texture type; the cast is needed to reach the texels.
    auto* texture = dynamic_cast<quarn::FontAtlasTexture*>(
        quarn::GetTextureManager()->FindRessource(font.GetTextureName()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), 26u); // A4R4G4B4
    EXPECT_EQ(texture->GetLevels(), 1u);
    EXPECT_EQ(texture->GetWidth(), font.GetAtlasWidth());
    const std::uint32_t size = font.GetAtlasWidth();
    const auto& texels = texture->GetTexels();
    // The size must be right before inkIn uses it to index rows.
    ASSERT_EQ(texels.size(), std::size_t{size} * size);
    // Every texel is transparent black or white with some alpha.
    for (std::uint16_t texel : texels)
        ASSERT_TRUE(texel == 0 || (texel & 0x0FFF) == 0x0FFF) << std::hex << texel;
    // Counts the texels in a character's cell that are not transparent. The fractional edges are
    // turned back into texel positions, with right and bottom left out, so adjoining cells are not
    // counted twice.
    const auto inkIn = [&](unsigned char c) {
        const quarn::FontGlyph& glyph = *font.GetGlyph(c);
        int ink = 0;
        for (auto y = std::uint32_t(glyph.top * size); y < std::uint32_t(glyph.bottom * size); ++y)
            for (auto x = std::uint32_t(glyph.left * size); x < std::uint32_t(glyph.right * size); ++x)
                ink += texels[y * size + x] != 0;
        return ink;
    };
    EXPECT_GT(inkIn('M'), inkIn('.'));
    EXPECT_GT(inkIn('.'), 0);
    // A space still has a padded cell, so this also shows that no neighbour's ink spills into it.
    EXPECT_EQ(inkIn(' '), 0);
    // The material draws the atlas through its first stage.
    quarn::ShaderStage* stage = font.GetFontMaterial()->GetFirstShaderStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetLayer(0).textureName, font.GetTextureName());
    EXPECT_TRUE(font.GetFontMaterial()->GetAlphaBlending());
}

TEST_F(FontAtlas, NamesCarryTheInstanceNumberAndAreNeverShared)
{
    // The first texture has a plain name; later ones carry their number in angle brackets. The
    // material name is numbered from the first instance on.
    EXPECT_EQ(Font::TextureNameOf(1).Str(), "Quarn_Font_Texture");
    EXPECT_EQ(Font::TextureNameOf(2).Str(), "<Quarn_Font_Texture_2>");
    EXPECT_EQ(Font::MaterialNameOf(1).Str(), "<Quarn_Font_Material_1>");
    quarn::TextureManager& manager = *quarn::GetTextureManager();
    auto first = std::make_unique<Font2D>();
    auto second = std::make_unique<Font2D>();
    auto third = std::make_unique<Font2D>();
    // The other numbers are checked relative to n, so the test holds whatever number the first
    // font receives.
    const int n = first->GetInstance();
    EXPECT_EQ(second->GetInstance(), n + 1);
    EXPECT_EQ(third->GetInstance(), n + 2);
    EXPECT_EQ(second->GetTextureName(), Font::TextureNameOf(n + 1));
    EXPECT_EQ(second->GetMaterialName(), Font::MaterialNameOf(n + 1));
    for (auto* font : {first.get(), second.get(), third.get()})
        font->Create("Arial", 12, 0);
    // With the first gone, the next font must not take the third's name.
    first.reset();
    EXPECT_FALSE(manager.HasRessource(Font::TextureNameOf(n))) << "a destroyed font takes its atlas along";
    Font2D fourth;
    fourth.Create("Arial", 12, 0);
    // After the reset two of the three fonts remain. A number taken from the count of living fonts
    // would be 3 again and clash with the third font.
    EXPECT_NE(fourth.GetInstance(), third->GetInstance());
    EXPECT_NE(fourth.GetInstance(), second->GetInstance());
    EXPECT_TRUE(manager.HasRessource(third->GetTextureName()));
    EXPECT_TRUE(manager.HasRessource(fourth.GetTextureName()));
}

TEST_F(FontAtlas, RecreatingReplacesTheAtlasUnderTheSameName)
{
    Font2D font;
    font.Create("Arial", 12, 0);
    const std::uint32_t small = font.GetAtlasWidth();
    // The bold 72 point alphabet needs a larger atlas than the 12 point one, so the replacement
    // shows in the width.
    font.Create("Arial", 72, Font::STYLE_BOLD);
    EXPECT_GT(font.GetAtlasWidth(), small);
    EXPECT_EQ(font.GetFlags(), Font::STYLE_BOLD);
    quarn::ITexture* texture = quarn::GetTextureManager()->FindRessource(font.GetTextureName());
    ASSERT_NE(texture, nullptr);
    // The lookup by name must find the new atlas; an old one left registered would have the
    // smaller width.
    EXPECT_EQ(texture->GetWidth(), font.GetAtlasWidth());
}

TEST_F(FontAtlas, AFaceThatCannotBeMadeThrowsAndKeepsTheOldAtlas)
{
    Font2D font;
    font.Create("Arial", 20, 0);
    const std::uint32_t size = font.GetAtlasWidth();
    const float spaceWidth = font.GetGlyph(' ')->right - font.GetGlyph(' ')->left;
    // Heights of zero and below cannot make a face, and both must end in the exception.
    for (int height : {0, -5}) {
        try {
            font.Create("Arial", height, 0);
            // Reached when Create returns normally, which is the failure here.
            ADD_FAILURE() << height;
        } catch (const Tolvark::Data::Exceptions::CTQException& e) {
            EXPECT_STREQ(e.GetMessage(), "Initialization of quarn::Font failed.");
        }
    }
    // The failed calls must leave the font as it was, so the height is still 20 and not the
    // rejected value.
    EXPECT_EQ(font.GetHeight(), 20);
    EXPECT_EQ(font.GetAtlasWidth(), size);
    // An exact comparison of floats is right here, because the glyph table should not have been
    // recomputed.
    EXPECT_EQ(font.GetGlyph(' ')->right - font.GetGlyph(' ')->left, spaceWidth);
    EXPECT_TRUE(quarn::GetTextureManager()->HasRessource(font.GetTextureName()));
}

TEST_F(FontAtlas, TooLargeForTheLargestTextureIsBuiltAtAReducedScale)
{
    Font2D font;
    font.Create("Arial", 400, 0);
    // At 400 points the alphabet does not fit at full size even in the largest texture, so the
    // atlas stops at that limit and the face is made smaller.
    EXPECT_EQ(font.GetAtlasWidth(), Font::kDefaultMaxTextureSize);
    EXPECT_LT(font.GetScale(), 1.0f);
    EXPECT_GT(font.GetScale(), 0.0f);
    const quarn::FontGlyph& glyph = *font.GetGlyph('H');
    // The cell's height in texels times the scale stays below the 400 points asked for, in pixels.
    const float drawnHeight = (glyph.bottom - glyph.top) * float(font.GetAtlasHeight()) * font.GetScale();
    EXPECT_LT(drawnHeight, float(pf::TQPointsToPixels(400)));
}

} // namespace

// The texture modifier on a material's texture slots, with textures that need no device:
// what the editor lists, what connecting shows, loading by name and the filters.
#include "Data/Exceptions/CTQException.h"
#include "EditorRows.h"
#include "Modifier/CTextureModifier.h"
#include "engine/material/Material.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tolvark;
using namespace pallomir::test;

namespace {

// A texture that is always loaded and holds nothing.
class PlainTexture : public quarn::ITexture {
public:
    explicit PlainTexture(const char* name) : ITexture(name) {}
    // The assignment is also the result: the texture marks itself loaded and reports success
    // without a file or a device.
    bool Load() override { return m_bLoaded = true; }
};

// Gives each test three textures registered by name and a material whose diffuse stage names
// wood.jpg. The material and the modifier are members, so they are built before SetUp and
// destroyed after TearDown, when the texture manager has already been released.
class TextureModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"wood.jpg", "stone.jpg", "hack.bmp"})
            quarn::TextureManager::Instance().RegisterRessource(std::make_unique<PlainTexture>(name), true);
        material.SetShaderStage(TextureModifierData::kDiffuse, std::make_unique<quarn::ShaderStage>())
            ->SetTextureName(0, "wood.jpg");
    }
    void TearDown() override { quarn::TextureManager::Release(); }

    // Returns a parameter's current value as text. The name has to be one from the listing, since
    // the looked-up parameter is used directly.
    std::string Value(const char* name)
    {
        return modifier.GetAnimatable()->GetParamByName(name)->GetObj()->ToString();
    }

    quarn::Material material{"wooden"};
    CTextureModifier modifier{nullptr};
};

} // namespace

TEST_F(TextureModifierTest, ListsItsParametersAsTheEditorShowsThem)
{
    const char* filters = "Disable,Point,Linear,Anisotropic";
    // One string in listing order, so a parameter's position counts as much as its content.
    const std::string expected =
        Row("General", kGroup, "<N/A>", "<N/A>") +
        Row("Name", "class Tolvark::Data::CTQFileName", "",
            "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp") +
        Row("Currently loaded", "class Tolvark::Data::CTQString", "<none>", "<N/A>") +
        Row("Type", "class Tolvark::Data::CTQString", "None", "<N/A>") +
        Row("HACK HACK", "class Tolvark::Data::CTQEditableString", "", "<N/A>") +
        Row("Filtering", kGroup, "<N/A>", "<N/A>") +
        Row("Minifying Filter", "class Tolvark::Data::CTQEnum", "Linear", filters) +
        Row("Magnifying Filter", "class Tolvark::Data::CTQEnum", "Anisotropic", filters) +
        Row("Mipmap Filter", "class Tolvark::Data::CTQEnum", "Linear", filters);
    EXPECT_EQ(Listing(modifier), expected);
    EXPECT_EQ(modifier.GetTypeName().Str(), "Texture");
    ASSERT_EQ(modifier.GetInputCount(), 1u);
    EXPECT_EQ(modifier.GetInputType(0)->GetName().Str(), "class TextureModifierData");
    ASSERT_EQ(modifier.GetOutputCount(), 1u);
    EXPECT_EQ(modifier.GetOutput(0)->GetType()->GetName().Str(), "class TextureModifierData");
}

// Kinds 1, 2, 3 and 6 connect; 0, 4, 5 and 7 are refused. One modifier goes through all eight
// cases, so each must leave it unconnected and showing "None" for the next.
TEST_F(TextureModifierTest, ConnectingShowsTheSlotsKindAndTextureAndRefusesOtherKinds)
{
    const struct {
        unsigned kind;
        const char* type; // null: refused
    } cases[] = {{1, "Diffuse Texture"}, {2, "Bump Texture"}, {3, "Env Texture"}, {6, "Alpha Texture"},
                 {0, nullptr},           {4, nullptr},        {5, nullptr},       {7, nullptr}};
    for (const auto& c : cases) {
        TextureModifierData slot(&material, c.kind);
        if (!c.type) {
            try {
                modifier.SetInput(0, &slot);
                ADD_FAILURE() << "kind " << c.kind << " connected";
            } catch (const Data::Exceptions::CTQException& e) {
                EXPECT_STREQ(e.what(), "Unknown texture type in texture modifier.");
            }
            // A refusal must leave no trace, neither a pointer to the slot nor a changed type
            // line.
            EXPECT_EQ(modifier.GetInput(0), nullptr) << c.kind;
            EXPECT_EQ(Value("Type"), "None") << c.kind;
            continue;
        }
        modifier.SetInput(0, &slot);
        EXPECT_EQ(Value("Type"), c.type);
        // Only the diffuse stage names a texture.
        EXPECT_EQ(Value("Currently loaded"), c.kind == 1 ? "wood.jpg" : "") << c.kind;
        modifier.ClearInput(0);
        EXPECT_EQ(Value("Type"), "None");
        EXPECT_EQ(Value("Currently loaded"), "<none>");
    }
}

// Both name parameters load through the connected slot, and the latest loaded name wins:
// stone.jpg, then hack.bmp. Each step checks the modifier's display and the slot itself, because
// one could change without the other.
TEST_F(TextureModifierTest, NamesLoadIntoTheConnectedSlot)
{
    TextureModifierData slot(&material, TextureModifierData::kBump);
    modifier.SetInput(0, &slot);
    const struct {
        const char* param;
        const char* value;
        const char* shown;
    } steps[] = {
        {"Name", "stone.jpg", "stone.jpg"},
        {"HACK HACK", "hack.bmp", "hack.bmp"},
        {"Name", "", "hack.bmp"}, // nothing to load: the slot keeps its texture
    };
    for (const auto& step : steps) {
        SetParam(modifier, step.param, step.value);
        EXPECT_EQ(Value("Currently loaded"), step.shown) << step.param << " " << step.value;
        EXPECT_EQ(slot.GetTextureName().Str(), step.shown);
    }
    // A new stage was made for the bump slot; the diffuse one is untouched.
    EXPECT_EQ(material.GetShaderStage(TextureModifierData::kDiffuse)->GetLayer(0).textureName.Str(),
              "wood.jpg");
    // The output follows the input.
    auto* output = dynamic_cast<TextureModifierData*>(modifier.GetOutput(0));
    // Stops the test if the output is of another type, since the next lines dereference the
    // pointer.
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetTextureName().Str(), "hack.bmp");
    EXPECT_EQ(output->GetKind(), unsigned(TextureModifierData::kBump));
}

// The filter numbers are positions in the list Disable, Point, Linear, Anisotropic, counted from
// 0. Point is set before the slot is connected and yet shows as min 1 after the first step, which
// changes only the magnifying filter: the modifier keeps earlier settings and passes them on too,
// not just the one that changed.
TEST_F(TextureModifierTest, FiltersReachTheSlotsTexture)
{
    TextureModifierData slot(&material, TextureModifierData::kDiffuse);
    quarn::ITexture* wood = quarn::TextureManager::Instance().GetRessource("wood.jpg");
    quarn::ITexture* stone = quarn::TextureManager::Instance().GetRessource("stone.jpg");
    // Without a connection no texture is touched.
    SetParam(modifier, "Minifying Filter", "Point");
    EXPECT_EQ(wood->GetMinFilter(), unsigned(quarn::ITexture::FILTER_ANISOTROPIC));
    modifier.SetInput(0, &slot);
    const struct {
        const char* param;
        const char* value;
        std::uint32_t min, mag, mip;
    } steps[] = {
        {"Magnifying Filter", "Disable", 1, 0, 2},
        {"Mipmap Filter", "Anisotropic", 1, 0, 3},
        {"Minifying Filter", "Linear", 2, 0, 3},
    };
    for (const auto& step : steps) {
        SetParam(modifier, step.param, step.value);
        EXPECT_EQ(wood->GetMinFilter(), step.min) << step.param;
        EXPECT_EQ(wood->GetMagFilter(), step.mag) << step.param;
        EXPECT_EQ(wood->GetMipFilter(), step.mip) << step.param;
    }
    // The texture outside the slot keeps its own filter. The modifier's magnifying setting was
    // Anisotropic and then Disable, so either one arriving here would show.
    EXPECT_EQ(stone->GetMagFilter(), unsigned(quarn::ITexture::FILTER_LINEAR));
}

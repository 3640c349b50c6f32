// The material manager, material and effect-material parts without a device: what the
// editor lists, which outputs appear, and what the parameters write into a material.
#include "Data/Exceptions/CTQException.h"
#include "EditorRows.h"
#include "Modifier/CFXMaterialModifier.h"
#include "Modifier/CMaterialManagerModifier.h"
#include "Modifier/CMaterialModifier.h"
#include "engine/fx/FXMaterial.h"
#include "engine/material/MaterialManager.h"
#include "engine/resources/CResourceManagerModifierData.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// These class names are matched letter for letter, both in the listing rows and in the GetName()
// checks of this suite, so the "class " prefix and the namespaces are part of the expected text.
const char* const kEnum = "class Tolvark::Data::CTQEnum";
const char* const kFile = "class Tolvark::Data::CTQFileName";
const char* const kColor = "class quarn::Color";
// The fifteen names serve both the source and the dest row. A blend value is a name's place
// counted from one: SetSrcBlend(2) reads back as "One", and choosing "Zero" stores 1. The literals
// join without a separator, so the space at the end of a piece belongs to a name.
const char* const kShortBlends = "Zero,One,Src Color,Inv Src Color,Src Alpha,Inv Src Alpha,Dst Alpha,Inv Dst "
                                 "Alpha,Dst Color,Inv Dst Color,Src Alpha Sat,Both Src Alpha,Both Inv Src "
                                 "Alpha,Blend Factor,Inv Blend Factor";

// Reads a parameter as text through the same interface the editor rows come from. The name must be
// one the entity has, because the looked-up parameter is used at once.
std::string Value(IEntity& entity, const char* name)
{
    return entity.GetAnimatable()->GetParamByName(name)->GetObj()->ToString();
}

// The material owns the stage from here on; the reference is only good while the material keeps
// it, and switching a pass off empties its slot. The texture goes into layer 0, which is also
// where the tests look for it.
quarn::ShaderStage& AddStage(quarn::Material& material, unsigned slot, const char* texture)
{
    quarn::ShaderStage* stage = material.SetShaderStage(slot, std::make_unique<quarn::ShaderStage>());
    stage->SetTextureName(0, texture);
    return *stage;
}

} // namespace

TEST(MaterialManagerModifier, PublishesEveryMaterialInTheManagersOrder)
{
    quarn::MaterialManager materials;
    // Requested out of alphabetical order on purpose: the expected outputs are glass, glow, steel,
    // wood, so the order cannot come from the requests.
    for (const char* name : {"steel", "glass", "wood"})
        materials.RequestRessource(name);
    // An effect material among plain ones, whose name falls in the middle of the order, shows that
    // the two kinds are listed together and not one after the other.
    materials.RegisterRessource(std::make_unique<quarn::fx::FXMaterial>("glow"), false);
    CResourceManagerModifierData data(&materials);
    CMaterialManagerModifier modifier(nullptr);
    EXPECT_EQ(modifier.GetTypeName().Str(), "Misc\\Material Manager");
    EXPECT_FALSE(modifier.IsAnimatable());
    ASSERT_EQ(modifier.GetInputCount(), 1u);
    EXPECT_EQ(modifier.GetInputType(0)->GetName().Str(), "class CResourceManagerModifierData");
    EXPECT_EQ(modifier.GetOutputCount(), 0u);

    // Connecting twice publishes once.
    for (int round = 0; round < 2; ++round) {
        modifier.SetInput(0, &data);
        const struct {
            const char* name;
            const char* type;
        } expected[] = {{"glass", "class quarn::Material"},
                        {"glow", "class quarn::fx::FXMaterial"},
                        {"steel", "class quarn::Material"},
                        {"wood", "class quarn::Material"}};
        // Still four in the second round; appending the same materials again would give eight. It
        // asserts because the loop below uses each output without a null check.
        ASSERT_EQ(modifier.GetOutputCount(), 4u);
        for (unsigned i = 0; i < 4; ++i) {
            IModifierData* output = modifier.GetOutput(i);
            EXPECT_EQ(output->GetType()->GetName().Str(), expected[i].type) << i;
            // The outputs must be the manager's own resources, not copies, so addresses are
            // compared. Character 13 is the first after "class quarn::", an 'f' for the effect
            // material and an 'M' for the others. The effect material is cast by way of
            // CTQModifierData, to reach the IModifierData of that particular base.
            EXPECT_EQ(
                output,
                expected[i].type[13] == 'f'
                    ? static_cast<IModifierData*>(static_cast<CTQModifierData<quarn::fx::FXMaterial>*>(
                          dynamic_cast<quarn::fx::FXMaterial*>(materials.FindRessource(expected[i].name))))
                    : static_cast<IModifierData*>(materials.FindRessource(expected[i].name)))
                << expected[i].name;
        }
    }
    // One clear undoes both connections. The materials themselves stay in the manager, so "steel"
    // can still be found, but no owner is left on it.
    modifier.ClearInput(0);
    EXPECT_EQ(modifier.GetOutputCount(), 0u);
    EXPECT_EQ(materials.FindRessource("steel")->m_pCOwner, nullptr);
}

TEST(MaterialManagerModifier, RefusesAManagerOfOtherResources)
{
    quarn::TextureManager& textures = quarn::TextureManager::Instance();
    // The wrapper accepts a manager of either kind, so the input's type is right here and the
    // refusal has to come from looking at what the manager holds.
    CResourceManagerModifierData data(&textures);
    CMaterialManagerModifier modifier(nullptr);
    try {
        modifier.SetInput(0, &data);
        // Only reached when SetInput returns normally, which would otherwise let a missing
        // exception go by.
        ADD_FAILURE() << "a texture manager was taken";
    } catch (const Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.what(), "Connection refused: the resource manager is not managing materials.");
    }
    // A refused connection leaves nothing half done: neither the input is kept nor an output
    // published.
    EXPECT_EQ(modifier.GetInput(0), nullptr);
    EXPECT_EQ(modifier.GetOutputCount(), 0u);
    // Pairs with Instance() above. A failed EXPECT does not leave the test, so the singleton is
    // released even when a check has failed.
    quarn::TextureManager::Release();
}

TEST(MaterialModifier, ListsItsParametersAsTheEditorShowsThem)
{
    // Description and pattern alternate, split by bars. The diffuse, bump and alpha maps share
    // this filter, while the reflection map takes cube maps only.
    const char* image = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";
    const char* filters = "Disable,Point,Linear,Anisotropic";
    // One string holds all rows, so a change in order, default, range or spelling fails the test.
    // A group row has no value of its own and heads the parameters that follow it.
    const std::string expected =
        Row("General", kGroup, "<N/A>", "<N/A>") +
        Row("Name", "class Tolvark::Data::CTQString", "", "<N/A>") +
        Row("Ambient Color", kColor, "0", "[0,4294967295]") +
        Row("Diffuse Color", kColor, "0", "[0,4294967295]") +
        Row("Specular Color", kColor, "0", "[0,4294967295]") +
        Row("Emissive Color", kColor, "0", "[0,4294967295]") +
        Row("Specular Enable", kBool, "false", "true,false") +
        Row("RT for diffuse pass", "class Tolvark::Data::CTQString", "", "<N/A>") +
        Row("Special", kGroup, "<N/A>", "<N/A>") +
        Row("Reflection-Diffuse-Mix-Amount", kFloat, "1.", "[0.0,1.0]") +
        Row("Bump Scale", kFloat, "1.", "[0.0,10.0]") + Row("Filtering", kGroup, "<N/A>", "<N/A>") +
        Row("Minifying Filter", kEnum, "Anisotropic", filters) +
        Row("Magnifying Filter", kEnum, "Linear", filters) + Row("Mipmap Filter", kEnum, "Linear", filters) +
        Row("Diffuse Pass", kGroup, "<N/A>", "<N/A>") + Row("Diffusemap", kFile, "", image) +
        Row("Diffuse Enabled", kBool, "true", "true,false") + Row("Bump Pass", kGroup, "<N/A>", "<N/A>") +
        Row("Bumpmap", kFile, "", image) + Row("Bump Enabled", kBool, "true", "true,false") +
        Row("Reflection Pass", kGroup, "<N/A>", "<N/A>") +
        Row("Reflectionmap", kFile, "", "Cubemap files (*.dds)|*.dds") +
        Row("Reflection Enabled", kBool, "true", "true,false") + Row("Alpha Pass", kGroup, "<N/A>", "<N/A>") +
        Row("Alphamap", kFile, "", image) + Row("Alpha Enabled", kBool, "true", "true,false") +
        Row("Alpha Blending", kGroup, "<N/A>", "<N/A>") +
        Row("Source blend mode", kEnum, "Src Alpha", kShortBlends) +
        Row("Dest blend mode", kEnum, "Inv Src Alpha", kShortBlends) +
        Row("Blend operation", kEnum, "Add", "Add,Subtract,Reverse Substract,Minimum,Maximum");
    CMaterialModifier modifier(nullptr);
    // Nothing is connected yet, so the values listed are the defaults, not those read from a
    // material.
    EXPECT_EQ(Listing(modifier), expected);
    EXPECT_EQ(modifier.GetTypeName().Str(), "Scene Part\\Material");
    ASSERT_EQ(modifier.GetInputCount(), 1u);
    EXPECT_EQ(modifier.GetInputType(0)->GetName().Str(), "class quarn::Material");
    // All five outputs exist before a material is connected. The loop starts at 1 because output 0
    // hands on the material itself and has nothing to give a type without one.
    ASSERT_EQ(modifier.GetOutputCount(), 5u);
    for (unsigned i = 1; i < 5; ++i)
        EXPECT_EQ(modifier.GetOutput(i)->GetType()->GetName().Str(), "class TextureModifierData");
}

TEST(MaterialModifier, ConnectingReadsTheMaterialAndChangesWriteIt)
{
    quarn::Material material("hull");
    material.SetDiffuse(quarn::Color(1, 0, 0, 1));
    material.SetSpecularEnable(true);
    // The values set here differ from the modifier's defaults ("Src Alpha", "false", a mix of 1),
    // so reading them back proves they came from the material.
    material.SetSrcBlend(2);
    // Slot 1 is the diffuse pass and slot 3 the reflection pass, whose stage value is the mix
    // amount. The other slots stay empty.
    AddStage(material, 1, "hull.jpg");
    AddStage(material, 3, "sky.dds").SetValue(0.25f);
    CMaterialModifier modifier(nullptr);
    // Without a material the parameters change nothing.
    SetParam(modifier, "Diffuse Color", "4278190335");
    // Connecting copies the material into the parameters. The blue set just before (0xFF0000FF) is
    // overwritten by the material's red, so the earlier edit is neither kept nor written later.
    modifier.SetInput(0, &material);
    EXPECT_EQ(Value(modifier, "Name"), "hull");
    EXPECT_EQ(Value(modifier, "Diffuse Color"), "4294901760"); // 0xFFFF0000
    EXPECT_EQ(Value(modifier, "Specular Enable"), "true");
    EXPECT_EQ(Value(modifier, "Source blend mode"), "One");
    EXPECT_EQ(Value(modifier, "Reflection-Diffuse-Mix-Amount"), "0.25");
    EXPECT_EQ(Value(modifier, "Diffusemap"), "hull.jpg");
    EXPECT_EQ(Value(modifier, "Bump Enabled"), "false"); // the material has no bump stage
    EXPECT_EQ(modifier.GetOutput(0), static_cast<IModifierData*>(&material));
    EXPECT_EQ(dynamic_cast<TextureModifierData*>(modifier.GetOutput(1))->GetTextureName().Str(), "hull.jpg");

    // The steps run in order on one material and build on each other: the mix of 0.75 is set
    // before the reflection is switched off, and must still be there once it is on again. Colours
    // are given as decimal text of the packed value, so 4278255360 is 0xFF00FF00.
    const struct {
        const char* param;
        const char* value;
        bool (*check)(const quarn::Material&);
    } steps[] = {
        {"Diffuse Color", "4278190335",
         [](const quarn::Material& m) { return m.GetDiffuse().GetPacked() == 0xFF0000FFu; }},
        {"Ambient Color", "4278255360",
         [](const quarn::Material& m) { return m.GetAmbient().GetPacked() == 0xFF00FF00u; }},
        {"Emissive Color", "16777215",
         [](const quarn::Material& m) { return m.GetEmissive().GetPacked() == 0x00FFFFFFu; }},
        {"Specular Enable", "false", [](const quarn::Material& m) { return !m.GetSpecularEnable(); }},
        {"Dest blend mode", "Zero", [](const quarn::Material& m) { return m.GetDestBlend() == 1u; }},
        {"Blend operation", "Maximum", [](const quarn::Material& m) { return m.GetBlendOp() == 5u; }},
        {"Bump Scale", "2.5", [](const quarn::Material& m) { return m.bumpScale == 2.5f; }},
        {"Reflection-Diffuse-Mix-Amount", "0.75",
         [](const quarn::Material& m) { return m.GetShaderStage(3)->GetValue() == 0.75f; }},
        {"RT for diffuse pass", "<RenderTexture1>",
         [](const quarn::Material& m) {
             // The render texture's name takes the place of "hull.jpg" in the diffuse stage.
             return m.GetShaderStage(1)->GetLayer(0).textureName.Str() == "<RenderTexture1>";
         }},
        {"Reflection Enabled", "false",
         [](const quarn::Material& m) { return m.GetShaderStage(3) == nullptr; }},
        {"Reflection Enabled", "true",
         [](const quarn::Material& m) {
             // The stage is tested first, so one that did not return fails the step instead of
             // being dereferenced.
             return m.GetShaderStage(3) && m.GetShaderStage(3)->GetValue() == 0.75f;
         }},
    };
    for (const auto& step : steps) {
        // There is no Update between setting and checking: a parameter writes into the connected
        // material at once.
        SetParam(modifier, step.param, step.value);
        EXPECT_TRUE(step.check(material)) << step.param << " " << step.value;
    }
    // A pass switched off comes back when the material is let go.
    SetParam(modifier, "Diffuse Enabled", "false");
    EXPECT_EQ(material.GetShaderStage(1), nullptr);
    modifier.ClearInput(0);
    ASSERT_NE(material.GetShaderStage(1), nullptr);
    // The pass returns as it was last set, with the render texture, and not with the "hull.jpg" it
    // had when connected.
    EXPECT_EQ(material.GetShaderStage(1)->GetLayer(0).textureName.Str(), "<RenderTexture1>");
    EXPECT_EQ(modifier.GetOutput(0), nullptr);
}

TEST(FXMaterialModifier, HandsTheConnectedEffectMaterialOn)
{
    CFXMaterialModifier modifier(nullptr);
    EXPECT_EQ(Listing(modifier),
              Row("General", kGroup, "<N/A>", "<N/A>") +
                  Row("[NOT USED!]", kFile, "", "Effect File (*.fx)|*.fx|All Files (*.*)|*.*"));
    EXPECT_EQ(modifier.GetTypeName().Str(), "Scene Part\\FX Material");
    ASSERT_EQ(modifier.GetInputCount(), 1u);
    EXPECT_EQ(modifier.GetInputType(0)->GetName().Str(), "class quarn::fx::FXMaterial");
    ASSERT_EQ(modifier.GetOutputCount(), 1u);
    quarn::fx::FXMaterial material("glow");
    // Output 0 is compared with this very pointer, so the conversion is done once and the result
    // used for both input and check.
    IModifierData* data = static_cast<CTQModifierData<quarn::fx::FXMaterial>*>(&material);
    modifier.SetInput(0, data);
    EXPECT_EQ(modifier.GetMaterial(), &material);
    EXPECT_EQ(modifier.GetOutput(0), data);
    EXPECT_EQ(modifier.GetOutput(0)->GetType()->GetName().Str(), "class quarn::fx::FXMaterial");
    modifier.ClearInput(0);
    EXPECT_EQ(modifier.GetOutput(0), nullptr);
}

// Scene files holding effect materials, read once the engine has registered the effect
// material reader: the material loads its effect with the saved values, is filed in the
// render queue's effect group, and a record whose effect cannot be loaded does not stop
// the rest of the file from reading.
#include "FXMaterialScene.h"
#include "scene/QrnFixture.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/EffectMaterialRecord.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/scene/MaterialRecord.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneImporter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pallomir::test::QrnFixture;
using quarn::fx::FXMaterial;

// Registers the effect material reader around each test. The reader is static state of
// MaterialRecord, so it is taken out again before the base fixture is torn down and does not carry
// over to later tests.
class EffectMaterialRecordTest : public pallomir::test::FXMaterialFixture {
protected:
    void SetUp() override
    {
        FXMaterialFixture::SetUp();
        quarn::EffectMaterialRecord::Register();
    }
    void TearDown() override
    {
        quarn::MaterialRecord::SetEffectReader(nullptr);
        FXMaterialFixture::TearDown();
    }

    static std::unique_ptr<quarn::Scene> Import(const QrnFixture& file)
    {
        // The buffer lives only until this function returns, so the scene handed back must not
        // point into it.
        const std::vector<std::uint8_t> bytes = file.Bytes();
        return quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), "test.qrn");
    }

    // The saved values of the standard material up to its shininess, which gets 7.
    static std::vector<std::vector<std::uint8_t>> ValuesWithShininess7()
    {
        // The values come from a material loaded from the same effect, which gives them the order
        // and sizes its parameters have.
        FXMaterial reference;
        reference.Load("StdMatFX.fx");
        std::vector<std::vector<std::uint8_t>> values;
        for (const auto& parameter : reference.GetParameters()) {
            // Textures are skipped, so the list holds the bytes of plain parameters only.
            if (parameter->IsTexture()) continue;
            values.push_back(parameter->GetBytes());
            if (parameter->GetName() != "shininess") continue;
            const float shininess = 7.0f;
            // The bytes just added are replaced by the four of the new float; the entry keeps its
            // place in the list.
            values.back().assign(sizeof shininess, 0);
            std::memcpy(values.back().data(), &shininess, sizeof shininess);
            // Stopping here makes the list shorter than the effect's parameters may be, with
            // shininess as the last saved value.
            break;
        }
        return values;
    }
};

TEST_F(EffectMaterialRecordTest, AnEffectMaterialLoadsWithItsValuesIntoTheEffectGroup)
{
    QrnFixture file;
    file.materialType = quarn::MaterialRecord::kEffect;
    file.effectFile = "StdMatFX.fx";
    file.effectValues = ValuesWithShininess7();
    // An empty list would mean that nothing was saved, and the check for 7 below would have
    // nothing to find.
    ASSERT_FALSE(file.effectValues.empty());

    const auto scene = Import(file);
    ASSERT_TRUE(scene);
    // The cast gives null both for a missing material and for one of another class, so the next
    // check covers both.
    auto* material = dynamic_cast<FXMaterial*>(scene->Materials().FindRessource("mat"));
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->IsEffectLoaded());
    EXPECT_EQ(material->GetFileName(), "StdMatFX.fx");
    auto* shininess = dynamic_cast<quarn::fx::FloatFXParameter*>(material->FindParameter("shininess"));
    ASSERT_NE(shininess, nullptr);
    EXPECT_FLOAT_EQ(shininess->GetObject().Get(), 7.0f);
    // One material in the effect group and none in the solid group: it is filed once, and by its
    // kind.
    EXPECT_EQ(scene->Queue().MaterialCount(quarn::RenderQueue::FX), 1u);
    EXPECT_EQ(scene->Queue().MaterialCount(quarn::RenderQueue::SOLID), 0u);
}

TEST_F(EffectMaterialRecordTest, AnEffectThatCannotLoadLeavesTheRestOfTheFileReadable)
{
    QrnFixture file;
    file.materialType = quarn::MaterialRecord::kEffect;
    file.effectFile = "missing.fx";
    // Two values of different sizes, 4 and 8 bytes, with no loaded effect to say how long they
    // are. The reader has to get past both to reach the records behind them, and the instance
    // "tri" found at the end shows that it did.
    file.effectValues = {{1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}};

    const auto scene = Import(file);
    ASSERT_TRUE(scene);
    auto* material = dynamic_cast<FXMaterial*>(scene->Materials().FindRessource("mat"));
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(material->IsEffectLoaded());
    // The name survives the failed load, so the material still tells which effect it wanted.
    EXPECT_EQ(material->GetFileName(), "missing.fx");
    EXPECT_NE(scene->FindInstance("tri"), nullptr);
}

TEST_F(EffectMaterialRecordTest, AnOversizedSavedValueIsRefused)
{
    QrnFixture file;
    file.materialType = quarn::MaterialRecord::kEffect;
    file.effectFile = "StdMatFX.fx";
    // One byte over the limit is the smallest size that must be refused. Unlike a missing effect,
    // this ends the whole import with an exception.
    file.effectValues = {std::vector<std::uint8_t>(FXMaterial::kMaxSavedParameterSize + 1)};
    try {
        Import(file);
        FAIL() << "imported";
    } catch (const Tolvark::Data::Exceptions::CTQException& error) {
        EXPECT_NE(std::string(error.what()).find("parameter size is too big!"), std::string::npos)
            << error.what();
    }
}

} // namespace

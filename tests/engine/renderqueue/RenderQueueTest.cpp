// Filing items into the render queue's groups and the alpha order, without drawing.
#include "engine/renderqueue/RenderQueue.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/renderqueue/MatrixMath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace gfx = pallomir::gfx;

namespace {

// An item whose material, world and drawable flag the test supplies itself, with an empty Draw.
// The material may be null, which is the case that the queue has to refuse.
class Item : public quarn::RenderItem {
public:
    Item(quarn::Material* material, float z) : m_pMaterial(material) { world.m[3][2] = z; }
    quarn::Material* GetRenderMaterial() const override { return m_pMaterial; }
    bool IsDrawable() const override { return drawable; }
    const gfx::Matrix& GetRenderWorld() const override { return world; }
    void Draw(float) override {}
    Tolvark::Data::CTQString GetRenderName() const override { return "item"; }
    float SortDepth(int, const gfx::Matrix& worldView, float) const override
    {
        return quarn::math::TransformPoint({}, worldView).z;
    }

    gfx::Matrix world;
    bool drawable = true;

private:
    quarn::Material* m_pMaterial;
};

// Adding `one` twice must list it once, and items sharing a material keep the order in which they
// were added. `none` reaches no group and only leaves a line in the log.
TEST(RenderQueueTest, FilesByMaterialOnceAndRefusesItemsWithoutMaterial)
{
    quarn::RenderQueue queue(quarn::Core::Instance());
    quarn::Material a("a"), b("b");
    Item one(&a, 0), two(&a, 0), three(&b, 0), none(nullptr, 0);
    queue.Add(quarn::RenderQueue::SOLID, &one);
    queue.Add(quarn::RenderQueue::SOLID, &one);
    queue.Add(quarn::RenderQueue::SOLID, &two);
    queue.Add(quarn::RenderQueue::ALPHA, &three);
    queue.Add(quarn::RenderQueue::SOLID, &none);
    ASSERT_NE(queue.Items(quarn::RenderQueue::SOLID, &a), nullptr);
    EXPECT_EQ(*queue.Items(quarn::RenderQueue::SOLID, &a), (std::vector<quarn::RenderItem*>{&one, &two}));
    // `b` was filed under ALPHA only; a material without items in the group asked for gives null,
    // not an empty list.
    EXPECT_EQ(queue.Items(quarn::RenderQueue::SOLID, &b), nullptr);
    EXPECT_EQ(queue.MaterialCount(quarn::RenderQueue::ALPHA), 1u);
    // Closing the logs first makes sure that the message has reached the file.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    EXPECT_NE(pallomir::test::ReadFile("Error.log").find("Item has no material, not adding to renderqueue"),
              std::string::npos);

    // No group is named, so the queue has to find the item by itself.
    queue.Remove(&one);
    EXPECT_EQ(*queue.Items(quarn::RenderQueue::SOLID, &a), (std::vector<quarn::RenderItem*>{&two}));
    queue.Clear();
    EXPECT_EQ(queue.MaterialCount(quarn::RenderQueue::SOLID), 0u);
    EXPECT_EQ(queue.GetItemCount(), 0);
    EXPECT_EQ(queue.GetCapacity(), 256);
}

TEST(RenderQueueTest, CapacityGrowsFourfoldWhenTheCountReachesIt)
{
    quarn::RenderQueue queue(quarn::Core::Instance());
    quarn::Material a("a");
    // Each item has its own allocation, so the pointers held by the queue stay valid when this
    // vector grows.
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 256; ++i) {
        items.push_back(std::make_unique<Item>(&a, 0.0f));
        queue.Add(quarn::RenderQueue::ALPHA, items.back().get());
        // Growth comes on reaching the capacity, not on passing it. The 255th item (i = 254)
        // leaves 256, and the 256th (i = 255) makes it 256 × 4 = 1024.
        EXPECT_EQ(queue.GetCapacity(), i < 255 ? 256 : 1024) << i;
    }
}

} // namespace

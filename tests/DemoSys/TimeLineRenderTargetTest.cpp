/*
 * Checks when a time-line modifier creates, replaces and uses its render target, with a fake slot
 * in place of the engine's. The fixture installs a factory for fake slots, and each slot writes
 * its creation, push, pop and deletion into one event list that the tests compare in order. The
 * factory has to be set before a modifier is made, and the watched time must point at a live
 * modifier before anything is pushed.
 */
#include "DemoSys/CTimeLineModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/ITQRenderTargetSlot.h"
#include "TestEntities.h"

#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolvark::DemoSys;
using pallomir::test::CTestModifier;
using Tolvark::Time::CTQGenInterval;

namespace {

// What the fake engine saw, in order.
std::vector<std::string> g_events;
const int* g_pWatchedTime = nullptr;

// Push and Pop note the watched modifier's last update time rather than a plain marker, so a time
// that differs between the two shows that the update ran in between.
class FakeSlot : public ITQRenderTargetSlot {
public:
    ~FakeSlot() override { g_events.push_back("delete"); }
    bool Create(const char* name, unsigned width, unsigned height) override
    {
        g_events.push_back("create '" + std::string(name) + "' " + std::to_string(width) + "x" +
                           std::to_string(height));
        return m_bCreated = true;
    }
    bool IsCreated() const override { return m_bCreated; }
    void Push() override { g_events.push_back("push at " + std::to_string(*g_pWatchedTime)); }
    void Pop() override { g_events.push_back("pop at " + std::to_string(*g_pWatchedTime)); }

private:
    bool m_bCreated = false;
};

std::unique_ptr<ITQRenderTargetSlot> MakeFakeSlot()
{
    return std::make_unique<FakeSlot>();
}

struct Fixture {
    Fixture()
    {
        // Slots that die with an earlier fixture's host write their deletion after that fixture's
        // destructor body has run, so the list is emptied on entry.
        g_events.clear();
        TQSetRenderTargetSlotFactory(&MakeFakeSlot);
    }
    ~Fixture() { TQSetRenderTargetSlotFactory(nullptr); }

    template <class T> T* Make(CTQEntitityFactory<T>& factory, const char* name)
    {
        IEntity* e = factory.Create();
        e->SetOwner(&host);
        e->SetName(name);
        host.demo.PlaceNewEntity(e);
        return dynamic_cast<T*>(e);
    }
    void Set(IEntity* e, const char* param, const char* text)
    {
        CTQParam* p = e->GetAnimatable()->GetParamByName(param);
        p->GetObj()->FromString(text);
        p->Notify();
    }

    // Members are destroyed in reverse order, so the host goes before the factories its entities
    // came from.
    CTQEntitityFactory<CTestModifier> modifiers;
    CTQEntitityFactory<CTimeLineModifier> timeLines;
    pallomir::test::FakeHost host;
};

} // namespace

TEST(TimeLineRenderTarget, MadeWithTheOwnerAndMadeAgainForEachSize)
{
    Fixture f;
    CTimeLineModifier* tl = f.Make(f.timeLines, "TL");
    ASSERT_NE(tl->GetRenderTarget(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"create '<TIMELINE_RT> ' 32x32"}));

    // Each step starts from the target the step before left behind, hence one deletion per change.
    // Screenresolution reaches Create as 0x0 instead of a fixed size.
    const struct {
        const char* size;
        const char* expected;
    } cases[] = {{"8x8", "create '<TIMELINE_RT> ' 8x8"},
                 {"1024x1024", "create '<TIMELINE_RT> ' 1024x1024"},
                 {"Screenresolution", "create '<TIMELINE_RT> ' 0x0"}};
    for (const auto& c : cases) {
        g_events.clear();
        f.Set(tl, "Size", c.size);
        // The old target goes before the new one takes the name.
        EXPECT_EQ(g_events, (std::vector<std::string>{"delete", c.expected})) << c.size;
    }
}

TEST(TimeLineRenderTarget, InnerUpdateIsDrawnIntoTheTargetOnlyWhenAsked)
{
    Fixture f;
    CTestModifier* inside = f.Make(f.modifiers, "Inside");
    CTimeLineModifier* tl = f.Make(f.timeLines, "TL");
    g_pWatchedTime = &inside->lastTime;
    tl->GetTimeLine().SetSlotCount(1);
    // Each Make puts its entity into a complex of its own: index 0 holds Inside, and TL sits in
    // Complex 1, which the demo's own time line plays below.
    tl->GetTimeLine().AddItem(0, f.host.demo.GetComplexes()[0], CTQGenInterval<int>(0, 10000, 10000));
    f.host.demo.SetSlotCount(1);
    f.host.demo.AddSequencerItem(0, "Complex 1", 0, 20000);

    g_events.clear();
    f.host.demo.Update(100);
    EXPECT_EQ(inside->lastTime, 100);
    EXPECT_TRUE(g_events.empty());

    f.Set(tl, "Render To Texture", "true");
    f.host.demo.Update(200);
    // At the push the inner modifier still shows 100 from the update before, and at the pop it
    // shows 200, so its update ran between them.
    EXPECT_EQ(g_events, (std::vector<std::string>{"push at 100", "pop at 200"}));

    // Once past its end nothing is drawn, so nothing is redirected either.
    f.Set(tl, "End Time", "150");
    g_events.clear();
    f.host.demo.Update(300);
    EXPECT_TRUE(g_events.empty());
}

TEST(TimeLineRenderTarget, WithoutAnEngineThereIsNoTargetAndPlayingIsUnchanged)
{
    Fixture f;
    // Has to come before Make, because a modifier gets its target while it is being set up, not
    // when it first draws.
    TQSetRenderTargetSlotFactory(nullptr);
    CTestModifier* inside = f.Make(f.modifiers, "Inside");
    CTimeLineModifier* tl = f.Make(f.timeLines, "TL");
    EXPECT_EQ(tl->GetRenderTarget(), nullptr);
    tl->GetTimeLine().SetSlotCount(1);
    tl->GetTimeLine().AddItem(0, f.host.demo.GetComplexes()[0], CTQGenInterval<int>(0, 10000, 10000));
    f.host.demo.SetSlotCount(1);
    f.host.demo.AddSequencerItem(0, "Complex 1", 0, 20000);
    f.Set(tl, "Render To Texture", "true");
    f.Set(tl, "Size", "64x64");
    f.host.demo.Update(250);
    EXPECT_EQ(inside->lastTime, 250);
    EXPECT_TRUE(g_events.empty());
}

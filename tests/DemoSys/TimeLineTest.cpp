/*
 * Tests time lines from the single slot lookup up to a whole demo: which item is active at a time,
 * the order in which slots update their complexes, how the play types map outer to inner time, and
 * what happens to items when complexes or modifiers go or are connected. The fixture puts each
 * entity into a new complex, so the order of the Make calls decides the complex numbers used
 * later. Tests that check the update order clear the shared trace just before Update and compare
 * it afterwards.
 */
#include "DemoSys/CGlobalModifier.h"
#include "DemoSys/CTimeLineModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "TestEntities.h"

#include "support/ExceptionText.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::Time::CTQGenInterval;

namespace {

// The third argument is the length and has to agree with the other two: Item(4100, 7600) is 3500
// long.
CTQGenInterval<int> Item(int start, int end)
{
    return CTQGenInterval<int>(start, end, end - start);
}

// A demo with a host and factories that outlive it.
struct Fixture {
    CTQEntitityFactory<CTestModifier> modifiers;
    CTQEntitityFactory<CTimeLineModifier> timeLines;
    FakeHost host;
    CTQDemo& demo = host.demo;

    CTestModifier* Make(const char* name)
    {
        IEntity* e = modifiers.Create();
        e->SetOwner(&host);
        e->SetName(name);
        demo.PlaceNewEntity(e);
        return dynamic_cast<CTestModifier*>(e);
    }
    CTimeLineModifier* MakeTimeLine(const char* name)
    {
        IEntity* e = timeLines.Create();
        e->SetOwner(&host);
        e->SetName(name);
        demo.PlaceNewEntity(e);
        return dynamic_cast<CTimeLineModifier*>(e);
    }
    // The value is given as text, parsed and then announced with Notify. An exception from either
    // step reaches the caller, which the range checks on "curtl" rely on.
    void Set(IEntity* e, const char* param, const char* text)
    {
        CTQParam* p = e->GetAnimatable()->GetParamByName(param);
        p->GetObj()->FromString(text);
        p->Notify();
    }
};

} // namespace

TEST(TimeLine, ActiveItemLookups)
{
    CTQTimeLine line;
    CTQComplex a("A"), b("B"), c("C"), d("D");
    line.SetSlotCount(2);
    // The later item goes in first, so a lookup can't lean on the order of insertion.
    line.AddItem(0, &b, Item(4100, 7600));
    line.AddItem(0, &a, Item(0, 4100));
    line.AddItem(1, &c, Item(0, 1000));
    line.AddItem(1, &d, Item(2000, 3000));
    // The slots are reached through const_cast because GetSlot hands them out as const here, while
    // FindActive moves the slot's cursor.
    Tolvark::DemoSys::CTQTimeLine::Slot& s0 = const_cast<CTQTimeLine::Slot&>(line.GetSlot(0));
    Tolvark::DemoSys::CTQTimeLine::Slot& s1 = const_cast<CTQTimeLine::Slot&>(line.GetSlot(1));
    // An item holds its start but not its end: 4099 still finds a, 4100 finds b and 7600 finds
    // nothing. The times also jump back, from 50000 to 1000 and from 2999 to 10, so items behind
    // the cursor must be found again.
    const struct {
        int t;
        CTQComplex* slot0;
        CTQComplex* slot1;
    } steps[] = {
        {0, &a, &c},
        {999, &a, &c},
        {1500, &a, nullptr},
        {1600, &a, nullptr},
        {2500, &a, &d},
        {4099, &a, nullptr},
        {4100, &b, nullptr},
        {7599, &b, nullptr},
        {7600, nullptr, nullptr},
        {50000, nullptr, nullptr},
        {1000, &a, nullptr},
        {1500, &a, nullptr},
        {2999, &a, &d},
        {10, &a, &c},
    };
    for (const auto& step : steps) {
        auto* e0 = s0.FindActive(step.t);
        auto* e1 = s1.FindActive(step.t);
        EXPECT_EQ(e0 ? e0->complex : nullptr, step.slot0) << step.t;
        EXPECT_EQ(e1 ? e1->complex : nullptr, step.slot1) << step.t;
    }
    // Steadily advancing through a gap keeps the cursor at the next item.
    s1.FindActive(2999);
    // 2999 lies in d and puts the cursor at 1. 1200 is back in the gap between c and d, where d is
    // the next item, so the cursor has to stay at 1 and not fall back to c.
    s1.FindActive(1200);
    EXPECT_EQ(s1.cursor, 1u);
    s1.FindActive(1300);
    EXPECT_EQ(s1.cursor, 1u);
}

TEST(TimeLine, SlotsItemsAndUpdateOrder)
{
    Fixture f;
    // Low lands in Complex 0 and High in Complex 1, the names used for the items below.
    CTestModifier* low = f.Make("Low");
    CTestModifier* high = f.Make("High");
    f.demo.SetSlotCount(5);
    // Complexes are found whatever the letter case. The log repeats the name as it was typed,
    // while the complex keeps its own spelling, as the check after the move shows.
    f.demo.AddSequencerItem(1, "complex 1", 100, 200);
    f.demo.AddSequencerItem(0, "Complex 0", 0, 1000);
    f.demo.AddSequencerItem(4, "Complex 0", 0, 1000);
    EXPECT_EQ(f.host.log.debug.text, "Creating sequencer item: 'complex 1' slot:1 start: 100 end: 200\r\n"
                                     "Creating sequencer item: 'Complex 0' slot:0 start: 0 end: 1000\r\n"
                                     "Creating sequencer item: 'Complex 0' slot:4 start: 0 end: 1000\r\n");
    EXPECT_EQ(Failure([&] { f.demo.AddSequencerItem(0, "Nope", 0, 10); }),
              "FAILED: Couldn't find complex 'Nope'");
    // With five slots the last valid index is 4. Slot 1 holds a single item, so item 3 is out of
    // range too.
    EXPECT_EQ(Failure([&] { f.demo.AddSequencerItem(5, "Complex 0", 0, 10); }), "Index out of bounds");
    EXPECT_EQ(Failure([&] { f.demo.EraseSequencerItem(1, 3); }), "Index out of bounds");

    UpdateTrace().clear();
    f.demo.Update(150);
    // Slots update in index order, not in the order the items were added: slot 0 gives Low, slot 1
    // High and slot 4 Low again. A complex placed in two active slots is updated twice.
    EXPECT_EQ(UpdateTrace(), (std::vector<std::string>{"Low@150", "High@150", "Low@150"}));
    EXPECT_EQ(high->GetActiveInterval()->start, 100);

    f.demo.SetSlotCount(2); // the items of slots 2 to 4 go
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlotCount(), 2u);
    // Growing back must give empty slots; a shrink that merely hid the items would bring the one
    // in slot 4 back.
    f.demo.SetSlotCount(5);
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlot(4).entries.Size(), 0u);

    // Takes item 0 of slot 1 into slot 0 with the new range 2000 to 3000. It starts after the item
    // already there, so it becomes entry 1.
    f.demo.MoveSequencerItem(1, 0, 0, 2000, 3000);
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlot(0).entries.Size(), 2u);
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlot(0).entries[1].complex->GetName(), "Complex 1");
    f.demo.EraseSequencerItem(0, 0);
    UpdateTrace().clear();
    f.demo.Update(2500);
    EXPECT_EQ(UpdateTrace(), (std::vector<std::string>{"High@2500"}));
    // Both updates date from time 150. Its last item was erased, so 2500 adds none.
    EXPECT_EQ(low->updates, 2);
}

TEST(TimeLine, DemoLengthAndClear)
{
    Fixture f;
    CTimeLineModifier* inner = f.MakeTimeLine("Inner");
    // The demo's own time line is index 0, and the modifier's is added behind it as index 1.
    EXPECT_EQ(f.demo.GetTimeLines().Size(), 2u);
    EXPECT_EQ(inner->GetTimeLineIndex(), 1);
    f.demo.SetDemoLength(133000);
    for (CTQTimeLine* line : f.demo.GetTimeLines())
        EXPECT_EQ(line->end, 133000);
    // A length of 0 is refused as well, despite the wording of the message, and the time lines
    // keep the length they had.
    EXPECT_EQ(Failure([&] { f.demo.SetDemoLength(0); }), "Interval's length has been set negative!");
    EXPECT_EQ(f.demo.GetTimeLines()[1]->end, 133000);

    // A new time-line modifier takes the demo's length.
    EXPECT_EQ(f.MakeTimeLine("Second")->GetTimeLine().end, 133000);

    f.demo.SetSlotCount(3);
    f.demo.AddSequencerItem(2, "Complex 0", 0, 10);
    f.demo.GetCurrentTimeLine()->Clear();
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlotCount(), 3u);
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlot(2).entries.Size(), 0u);
    // Clear drops the items and sets the end back to 10000, but keeps the number of slots.
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->end, 10000);
}

TEST(TimeLineModifier, PlayTypes)
{
    Fixture f;
    CTimeLineModifier* tl = f.MakeTimeLine("TL");
    // Sets the play type and range, then returns the inner time for outer time a, or -1 when
    // InnerTime reports that nothing plays. In the PingPong cases below a full swing takes 20 ms
    // and each end shows for two steps: 9 and 10 both give 9, 19 and 20 both give 0. 1000005
    // leaves 5 after whole swings and so gives 5.
    auto inner = [&](const char* type, int s, int e, int a, int itemLength = 10000) {
        f.Set(tl, "Play-Type", type);
        f.Set(tl, "Starting Time", std::to_string(s).c_str());
        f.Set(tl, "End Time", std::to_string(e).c_str());
        int p = -1;
        return tl->InnerTime(a, itemLength, p) ? p : -1;
    };
    // PingPong, S = 0, E = 10.
    for (auto [a, p] : {std::pair{9, 9}, {10, 9}, {15, 4}, {19, 0}, {20, 0}, {25, 5}, {30, 9}, {1000005, 5}})
        EXPECT_EQ(inner("PingPong", 0, 10, a), p) << a;
    // The range is 2000 long, so 4500 leaves 500 after two rounds and gives 1000 + 500. The end
    // itself is never reached: 1999 gives 2999 and 2000 starts over at 1000.
    EXPECT_EQ(inner("Loop", 1000, 3000, 4500), 1500);
    EXPECT_EQ(inner("Loop", 1000, 3000, 1999), 2999);
    EXPECT_EQ(inner("Loop", 1000, 3000, 2000), 1000);
    EXPECT_EQ(inner("Once", 0, 5000, 4999), 4999);
    EXPECT_EQ(inner("Once", 0, 5000, 5000), -1); // nothing is drawn from here on
    // Runs down from the last moment inside the range: 2999 minus what is left of the time after
    // whole rounds of 2000.
    EXPECT_EQ(inner("RevLoop", 1000, 3000, 0), 2999);
    EXPECT_EQ(inner("RevLoop", 1000, 3000, 1999), 1000);
    EXPECT_EQ(inner("RevLoop", 1000, 3000, 2000), 2999);
    // The first and last millisecond of the item fall on the first and last of the range. An item
    // of 101 ms covers 0 to 100 and the range 0 to 1000, so 50 gives 500.
    EXPECT_EQ(inner("Stretch", 0, 1001, 0, 101), 0);
    EXPECT_EQ(inner("Stretch", 0, 1001, 50, 101), 500);
    EXPECT_EQ(inner("Stretch", 0, 1001, 100, 101), 1000);
    EXPECT_EQ(inner("Stretch", 100, 100, 50, 101), 100); // Stretch computes even without a range
    EXPECT_EQ(inner("Stretch", 0, 1001, 5, 1), 0);       // a 1 ms item shows the start
    EXPECT_EQ(inner("Loop", 3000, 3000, 500), 0);        // no range: inner time 0
}

TEST(TimeLineModifier, PlaysItsInnerTimeLineInsideItsItem)
{
    Fixture f;
    CTestModifier* inside = f.Make("Inside");
    CTimeLineModifier* tl = f.MakeTimeLine("TL");
    tl->GetTimeLine().SetSlotCount(1);
    tl->GetTimeLine().AddItem(0, f.demo.GetComplexes()[0], Item(0, 10000));
    f.Set(tl, "Play-Type", "loop");
    f.Set(tl, "Starting Time", "1000");
    f.Set(tl, "End Time", "3000");
    f.demo.SetSlotCount(1);
    // The item starts at 5000, so demo time 9500 is 4500 inside it. The loop from 1000 to 3000
    // turns that into the inner time 1500.
    f.demo.AddSequencerItem(0, "Complex 1", 5000, 20000);
    f.demo.Update(9500);
    EXPECT_EQ(inside->lastTime, 1500);
    // The interval the inner modifier sees is its item on the inner time line, ending at 10000,
    // not the outer one ending at 20000.
    EXPECT_EQ(inside->GetActiveInterval()->end, 10000);

    EXPECT_STREQ(tl->GetAnimatable()->GetParamByName("Size")->GetObj()->ToString(), "32x32");
    CTQString description;
    EXPECT_STREQ(tl->GetAnimatable()->GetParamByName("Size")->GetObj()->GetRange(),
                 "Screenresolution,8x8,16x16,32x32,64x64,128x128,256x256,512x512,1024x1024");
    EXPECT_STREQ(tl->GetAnimatable()->GetParamByName("Play-Type")->GetObj()->GetRange(),
                 "Once,Loop,RevLoop,PingPong,Stretch");
}

TEST(GlobalModifier, CurrentTimeLineAndEditorMode)
{
    Fixture f;
    // The global complex takes index 0 in the list but uses up no number, so the complex made next
    // for TL is still called Complex 0.
    IEntity* global = f.demo.CreateGlobalComplex(&f.host);
    EXPECT_EQ(f.demo.GetComplexes()[0]->GetName(), "__global__");
    EXPECT_EQ(global->GetName(), "$global");
    EXPECT_EQ(global->GetTypeName(), "$GLOBAL");
    CTimeLineModifier* tl = f.MakeTimeLine("TL");

    // The parameter's value is an index into the demo's time lines; 1 is the one belonging to TL.
    f.Set(global, "curtl", "1");
    EXPECT_EQ(f.demo.GetCurrentTimeLine(), &tl->GetTimeLine());
    // There are two time lines, so 2 and -1 lie just outside the range. A refused value leaves the
    // current time line as it was.
    EXPECT_EQ(Failure([&] { f.Set(global, "curtl", "2"); }), "Index out of bounds");
    EXPECT_EQ(Failure([&] { f.Set(global, "curtl", "-1"); }), "Index out of bounds");
    EXPECT_EQ(f.demo.GetCurrentTimeLine(), &tl->GetTimeLine());

    f.Set(global, "dumpfiles", "true");
    EXPECT_TRUE(f.host.editorMode);
    f.Set(global, "dumpfiles", "FALSE");
    EXPECT_FALSE(f.host.editorMode);

    // A time-line modifier that goes leaves an empty time line behind; the demo's is current.
    f.demo.SetSlotCount(1);
    // The list keeps its two entries, so the indexes of other time lines don't shift. TL's line
    // was current until now, hence the fall back to index 0.
    f.demo.DeleteEntity("Complex 0", "TL");
    EXPECT_EQ(f.demo.GetTimeLines().Size(), 2u);
    EXPECT_EQ(f.demo.GetCurrentTimeLine(), f.demo.GetTimeLines()[0]);
    EXPECT_EQ(f.demo.GetTimeLines()[1]->GetSlotCount(), 0u);
    f.demo.Update(0); // nothing dangles
}

TEST(Demo, ResetKeepsTheGlobalComplex)
{
    Fixture f;
    f.demo.CreateGlobalComplex(&f.host);
    f.Make("A");
    CTimeLineModifier* tl = f.MakeTimeLine("TL");
    f.demo.SetSlotCount(2);
    f.demo.AddSequencerItem(0, "Complex 0", 0, 1000);
    tl->GetTimeLine().SetSlotCount(1);
    tl->GetTimeLine().AddItem(0, f.demo.GetComplexes()[1], Item(0, 1000));
    // From here on the demo's own time line is no longer the current one, so the next item is
    // added to it by index. Index 1 in the complex list is A's, behind the global complex.
    f.demo.SetCurrentTimeLine(1);
    f.demo.GetTimeLines()[0]->AddItem(1, f.demo.GetComplexes()[1], Item(0, 1000));

    f.demo.Reset();
    ASSERT_EQ(f.demo.GetComplexes().Size(), 1u);
    EXPECT_EQ(f.demo.GetComplexes()[0]->GetName(), "__global__");
    EXPECT_EQ(f.demo.GetCurrentTimeLine(), f.demo.GetTimeLines()[0]);
    // Items of destroyed complexes are gone from every time line.
    EXPECT_EQ(f.demo.GetTimeLines()[0]->GetSlot(0).entries.Size(), 0u);
    EXPECT_EQ(f.demo.GetTimeLines()[0]->GetSlot(1).entries.Size(), 0u);
    // An item still pointing at a destroyed complex would be followed here.
    f.demo.Update(500);
    // The numbering starts again at 0, as the global complex doesn't count.
    EXPECT_EQ(f.demo.NewComplexName(), "Complex 0");
}

TEST(Demo, ConnectingMovesTheTargetsItems)
{
    Fixture f;
    CTestModifier* a = f.Make("A");
    CTestModifier* b = f.Make("B");
    CTQModifierData<RenderableData> out;
    a->AddOutput(&out);
    b->AddInput<RenderableData>();
    f.demo.SetSlotCount(1);
    f.demo.AddSequencerItem(0, "Complex 1", 0, 100);
    // B moves into A's complex. The item that played Complex 1 has to follow it, or it would be
    // left with a complex that B has gone from.
    f.demo.ConnectModifiers("A", "Complex 0", 0, "B", "Complex 1", 0);
    EXPECT_EQ(f.demo.GetCurrentTimeLine()->GetSlot(0).entries[0].complex, f.demo.GetComplexes()[0]);
    UpdateTrace().clear();
    f.demo.Update(50);
    // One item now updates both modifiers, and B, which takes the input, comes before A, which
    // supplies it.
    EXPECT_EQ(UpdateTrace(), (std::vector<std::string>{"B@50", "A@50"}));
}

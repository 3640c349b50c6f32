/*
 * Tests a selector that plays one other entity of a demo, picked by name from a list it gathers
 * itself. Each test builds a Demo with a fake host, a global complex and recording modifiers.
 * Select writes a name and notifies the selector, and Play updates it. What was played ends up as
 * name@time texts in one log shared by all recording modifiers. The selector learns the names when
 * its list is asked for, so GetRange has to come before the first Select.
 */
#include "Controllers/CHoldValueController.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQDescribeParams.h"
#include "Modifier/CEntitySelectorModifier.h"
#include "support/ExceptionText.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
using Tolvark::Time::CTQGenInterval;

namespace {

// A modifier that records who played it, when, and within which interval.
class CPlayed : public CTQModifier<CPlayed>, public CTQAnimatable {
public:
    explicit CPlayed(IEntityFactory* factory) : CTQModifier(factory)
    {
        // Level gives a controller something to attach to, and the picture gives output slot 0, so
        // a refused connection from A is the selector's doing.
        AddParam(new CTQParam(&m_CLevel, "Level"));
        DeclareOutput(&m_CPicture);
    }
    bool Update(const int* timeMs) override
    {
        plays.push_back(GetName().Str() + "@" + std::to_string(*timeMs));
        interval = GetActiveInterval();
        return true;
    }
    const CTQString& GetTypeName() const override
    {
        static const CTQString type("Played");
        return type;
    }
    IAnimatable* GetAnimatable() override { return this; }

    // Shared by every instance, so the log shows the order of plays across entities. Each new Demo
    // clears it, even while another Demo is alive.
    static inline std::vector<std::string> plays;
    // Kept as the pointer received, so a test can check by address that the same interval was
    // passed on.
    const CTQGenInterval<int>* interval = nullptr;
    CTQFloat m_CLevel;
    CTQModifierData<CPlayed> m_CPicture;
};

// The demo "__global__" ($global), then one complex per named entity, and a selector that
// is not part of the demo unless placed.
struct Demo {
    // The factories outlive the demo, which destroys its entities through them.
    CTQEntitityFactory<CPlayed> played;
    CTQEntitityFactory<CEntitySelectorModifier> selectors;
    CTQEntitityFactory<CHoldValueController> holds;
    FakeHost host;
    CEntitySelectorModifier* selector = nullptr;

    explicit Demo(std::initializer_list<const char*> names)
    {
        CPlayed::plays.clear();
        host.demo.CreateGlobalComplex(&host);
        for (const char* name : names)
            Make(played, name, true);
        selector = &dynamic_cast<CEntitySelectorModifier&>(*Make(selectors, "Selector", false));
    }
    ~Demo()
    {
        // A placed selector goes with the demo, so only one still outside is destroyed here. The
        // body runs before the members are destroyed, so the demo and the selector's factory are
        // still there.
        if (selector && !host.demo.FindComplexOf(selector)) selector->Destroy();
    }
    IEntity* Make(IEntityFactory& factory, const char* name, bool place)
    {
        IEntity* entity = factory.Create();
        entity->SetOwner(&host);
        entity->SetName(name);
        if (place) host.demo.PlaceNewEntity(entity);
        return entity;
    }
    IEntity* Entity(const char* name) { return host.demo.FindComplexHolding(name)->FindVertex(name)->value; }
    IObject& Modifiers(CEntitySelectorModifier& s)
    {
        return *s.GetAnimatable()->GetParamByName("Modifiers")->GetObj();
    }
    // "setparam": the text, then the change notification.
    void Select(CEntitySelectorModifier& s, const char* name)
    {
        CTQParam* param = s.GetAnimatable()->GetParamByName("Modifiers");
        param->GetObj()->FromString(name);
        // If the text is refused with an exception, this line is not reached and the selector is
        // not notified.
        param->Notify();
    }
    void Play(IEntity& e, int t) { e.Update(&t); }
};

} // namespace

TEST(EntitySelector, ListsTheCurrentEntitiesAndSelectsByName)
{
    Demo d({"A"});
    // B, a controller of A, joins A's complex after it.
    d.Make(d.holds, "B", true);
    d.host.demo.AttachController("B", d.host.demo.FindComplexHolding("B")->GetName(), "A", "Level",
                                 d.host.demo.FindComplexHolding("A")->GetName());
    IObject& modifiers = d.Modifiers(*d.selector);
    EXPECT_FALSE(modifiers.IsFixedSet());
    EXPECT_STREQ(modifiers.GetRange(), "$global,A,B");

    // Names match regardless of case: b selects B and reads back as B. Keys count from 1 in list
    // order, so $global is 1, A is 2 and B is 3.
    d.Select(*d.selector, "b");
    EXPECT_EQ(dynamic_cast<CTQEnum&>(modifiers).GetKey(), 3);
    EXPECT_EQ(d.selector->GetSelected(), d.Entity("B"));
    EXPECT_STREQ(modifiers.ToString(), "B");

    CTQString described;
    DescribeParams(d.selector->GetParamBlock(), described);
    EXPECT_EQ(described.Str(), "Parameters;class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class "
                               "Tolvark::DemoSys::CTQGizmo>;<N/A>;FIXEDSET;<N/A>;"
                               "Modifiers;class Tolvark::Data::CTQEnum;B;NONFIXEDSET;$global,A,B;");

    // Asking for the list again shows entities made since, and keeps the choice.
    d.Make(d.played, "C", true);
    EXPECT_STREQ(modifiers.GetRange(), "$global,A,B,C");
    EXPECT_EQ(dynamic_cast<CTQEnum&>(modifiers).GetKey(), 3);
}

TEST(EntitySelector, AFreshSelectorKnowsNoNamesUntilTheListIsAskedFor)
{
    Demo d({"A", "B"});
    IObject& modifiers = d.Modifiers(*d.selector);
    EXPECT_EQ(Failure([&] { d.Select(*d.selector, "B"); }),
              "Couldn't create enum from string 'B': unkown specifier");
    EXPECT_EQ(d.selector->GetSelected(), nullptr);
    // Called for its side effect: building the range text also fills in the names, after which the
    // same Select succeeds.
    modifiers.GetRange();
    EXPECT_EQ(Failure([&] { d.Select(*d.selector, "B"); }), "<no exception>");
    EXPECT_EQ(d.selector->GetSelected(), d.Entity("B"));

    Demo fresh({"A"});
    EXPECT_STREQ(fresh.Modifiers(*fresh.selector).ToString(), "<N/A>"); // the list is filled, no key yet
    EXPECT_EQ(dynamic_cast<CTQEnum&>(fresh.Modifiers(*fresh.selector)).GetEntries().Size(), 2u);
    fresh.Play(*fresh.selector, 10);
    EXPECT_TRUE(CPlayed::plays.empty());
}

TEST(EntitySelector, PlaysTheSelectionWithinItsOwnInterval)
{
    Demo d({"A", "B"});
    d.Modifiers(*d.selector).GetRange();
    d.Select(*d.selector, "A");
    const CTQGenInterval<int> item(1000, 5000, 4000);
    d.selector->SetActiveInterval(&item);
    d.Play(*d.selector, 1234);
    EXPECT_EQ(CPlayed::plays, (std::vector<std::string>{"A@1234"}));
    EXPECT_EQ(dynamic_cast<CPlayed*>(d.Entity("A"))->interval, &item);

    EXPECT_EQ(d.selector->GetInputCount(), 0u);
    EXPECT_EQ(d.selector->GetOutputCount(), 0u);
    // Connecting goes by complex name, so the selector has to be placed first. Neither direction
    // works, as it has no slots.
    d.host.demo.PlaceNewEntity(d.selector);
    const CTQString selectorComplex = d.host.demo.FindComplexHolding("Selector")->GetName();
    const CTQString aComplex = d.host.demo.FindComplexHolding("A")->GetName();
    EXPECT_EQ(
        Failure([&] { d.host.demo.ConnectModifiers("Selector", selectorComplex, 0, "A", aComplex, 0); }),
        "Output slot 0 does not exist!");
    EXPECT_EQ(
        Failure([&] { d.host.demo.ConnectModifiers("A", aComplex, 0, "Selector", selectorComplex, 0); }),
        "Input slot 0 does not exist!");
}

TEST(EntitySelector, InEditorModeTheNumberIsLookedUpOnEveryUpdate)
{
    Demo d({"A", "B", "C"});
    d.host.editorMode = true;
    d.Modifiers(*d.selector).GetRange();
    d.Select(*d.selector, "B");
    d.Play(*d.selector, 1);
    // The list was $global, A, B, C with B as 3. Without A it is $global, B, C, and the kept
    // number 3 now means C.
    d.host.demo.DeleteEntity(d.host.demo.FindComplexHolding("A")->GetName(), "A");
    d.Play(*d.selector, 2); // B now has A's number: the one after it is played
    EXPECT_EQ(CPlayed::plays, (std::vector<std::string>{"B@1", "C@2"}));
}

TEST(EntitySelector, OutsideEditorModeTheSelectionStaysUntilItsEntityIsDeleted)
{
    Demo d({"A", "B", "C"});
    d.Modifiers(*d.selector).GetRange();
    d.Select(*d.selector, "B");
    // Here the selector holds on to the entity itself, so a shift in numbering changes nothing.
    // Deleting B later clears the selection, and the update at 2 plays nothing.
    d.host.demo.DeleteEntity(d.host.demo.FindComplexHolding("A")->GetName(), "A");
    d.Play(*d.selector, 1);
    d.host.demo.DeleteEntity(d.host.demo.FindComplexHolding("B")->GetName(), "B");
    d.Play(*d.selector, 2);
    EXPECT_EQ(CPlayed::plays, (std::vector<std::string>{"B@1"}));
    EXPECT_EQ(d.selector->GetSelected(), nullptr);
}

TEST(EntitySelector, SelectionsThatLeadBackEndThere)
{
    Demo d({"A"});
    auto& other = dynamic_cast<CEntitySelectorModifier&>(*d.Make(d.selectors, "Other", true));
    d.host.demo.PlaceNewEntity(d.selector);
    d.Modifiers(*d.selector).GetRange();
    d.Modifiers(other).GetRange();
    d.Select(*d.selector, "Selector");
    d.Play(*d.selector, 1); // itself: nothing to play
    d.Select(*d.selector, "Other");
    // The two selectors now point at each other. An update has to stop when it comes back, since
    // following the selections further would recurse without end.
    d.Select(other, "Selector");
    d.Play(*d.selector, 2);
    d.Play(other, 3);
    EXPECT_TRUE(CPlayed::plays.empty());
    d.Select(other, "A");
    // The chain now ends at A, which is played once. The loop met before must leave nothing behind
    // that would block this update.
    d.Play(*d.selector, 4);
    EXPECT_EQ(CPlayed::plays, (std::vector<std::string>{"A@4"}));
}

TEST(EntitySelector, AHoldControllerSwitchesThePlayedEntityOverTime)
{
    Demo d({"A", "B"});
    d.host.demo.PlaceNewEntity(d.selector);
    IEntity* hold = d.Make(d.holds, "Switch", true);
    d.Modifiers(*d.selector).GetRange(); // the names must be known before key frames apply
    d.host.demo.AttachController("Switch", d.host.demo.FindComplexHolding("Switch")->GetName(), "Selector",
                                 "Modifiers", d.host.demo.FindComplexHolding("Selector")->GetName());
    auto& keys = *dynamic_cast<IController&>(*hold).GetKeyFrameable();
    keys.AddKeyFrame(0, "a");
    // A key takes over only after its own time: A is still played at 1000, and B at 1001.
    keys.AddKeyFrame(1000, "B");
    CTQComplex* complex = d.host.demo.FindComplexHolding("Selector");
    const CTQGenInterval<int> item(0, 5000, 5000);
    // The whole complex is updated, not the selector alone, so the controller can change the
    // selection before the selector plays it.
    for (int t : {0, 500, 1000, 1001, 3000})
        complex->Update(&t, &item, false);
    EXPECT_EQ(CPlayed::plays, (std::vector<std::string>{"A@0", "A@500", "A@1000", "B@1001", "B@3000"}));
}

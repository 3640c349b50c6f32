/*
 * Checks ownership transfer in the smart pointer, and the lookup rules and failure texts of the
 * map, stack, method pointer, singleton and instance counter. Both smart pointer tests read the
 * static Counted::alive, so each relies on the count being back at zero when it starts. The
 * singleton and counter tests touch process-wide state, and the singleton test puts the registry
 * entry back before it ends.
 */
#include "Data/CTQArray.h"
#include "Data/CTQInstanceCounter.h"
#include "Data/CTQMap.h"
#include "Data/CTQMethodPtr.h"
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "Data/CTQStack.h"

#include <gtest/gtest.h>

using namespace Tolvark::Data;
using Tolvark::Common::CTQSmartPtr;
using Tolvark::Data::Exceptions::CTQException;

namespace {
// alive rises in the default constructor only. A copied Counted would not be counted but would
// still lower alive when destroyed, so the tests hold it by pointer.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
} // namespace

TEST(CTQSmartPtr, CopyHandsOwnershipOver)
{
    {
        CTQSmartPtr<Counted> p(new Counted);
        CTQArray<CTQSmartPtr<Counted>> array;
        array.Add(p);
        EXPECT_TRUE(p.IsEmpty());
        EXPECT_FALSE(array[0].IsEmpty());
        for (int i = 0; i < 20; ++i) // growth must not lose or double the object
            array.Add(CTQSmartPtr<Counted>());
        EXPECT_EQ(Counted::alive, 1);
    }
    // One new must be matched by one delete: a leak would leave 1 here, and a second delete could
    // take the count to -1.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(CTQSmartPtr, AssignmentDeletesWhatWasHeldButNotItself)
{
    CTQSmartPtr<Counted> a(new Counted);
    CTQSmartPtr<Counted> b(new Counted);
    EXPECT_EQ(Counted::alive, 2);
    a = b;
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_TRUE(b.IsEmpty());
    // The reference turns the next line into a self-assignment. Deleting the held object before
    // noticing that would leave a dangling pointer and alive at 0.
    CTQSmartPtr<Counted>& same = a;
    a = same;
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_FALSE(a.IsEmpty());
}

TEST(CTQMap, OrdersByKeyIgnoringCaseAndNamesMissingKeys)
{
    CTQMap<CTQString, int> map;
    map.Set("b", 2);
    map.Set("A", 1);
    map.Set("B", 3); // same key as "b"
    ASSERT_EQ(map.Size(), 2u);
    EXPECT_EQ(map[CTQString("a")], 1);
    EXPECT_EQ(map.begin()->second, 1);
    try {
        // Unlike std::map, operator[] does not insert a missing key; it throws and quotes the key.
        map[CTQString("zoom")];
        FAIL();
    } catch (const CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "TQMap: Error looking up key 'zoom'!");
    }
}

TEST(CTQStack, PopOnEmptyIsFatal)
{
    CTQStack<CTQString> stack;
    stack.Push("one");
    stack.Push("two");
    EXPECT_STREQ(stack.Top().c_str(), "two");
    stack.Pop();
    stack.Pop();
    try {
        stack.Pop();
        FAIL();
    } catch (const CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "FATAL: A stack underflow occurred!");
    }
}

TEST(CTQMethodPtr, CallsTheBoundMember)
{
    struct Target {
        int calls = 0;
        void Changed() { ++calls; }
    } target;
    CTQSmartPtr<IMethodPtr> notify(new CTQMethodPtr<Target>(&target, &Target::Changed));
    (*notify)();
    (*notify)();
    EXPECT_EQ(target.calls, 2);
}

namespace {
class Shared : public Tolvark::Common::CTQSingleton<Shared, 0> {
public:
    int value = 0;
};
} // namespace

TEST(CTQSingleton, AnAdoptedRegistryIsShared)
{
    // Stands in for the player handing its registry to a plug-in: whatever the registry
    // holds under the class name is the instance.
    Shared& first = Shared::Instance();
    first.value = 7;
    EXPECT_EQ(&Shared::Instance(), &first);
    Tolvark::Common::SingletonRegistry& registry = Tolvark::Common::TQGetSingletonRegistry();
    Shared other;
    registry[Shared::ClassName()] = &other;
    EXPECT_EQ(&Shared::Instance(), &other);
    // other lives on this stack frame, so leaving it registered would hand later callers of
    // Instance() a dangling pointer.
    registry[Shared::ClassName()] = &first;
}

TEST(CTQInstanceCounter, CountsPerTypeAndRefusesUnknownTypes)
{
    auto& counter = Tolvark::Common::CTQInstanceCounter::Instance();
    EXPECT_EQ(counter.Increment("Font"), 1);
    EXPECT_EQ(counter.Increment("Font"), 2);
    EXPECT_EQ(counter.Decrement("Font"), 1);
    try {
        counter.Decrement("Ghost");
        FAIL();
    } catch (const CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "Could not decrement instance for type 'Ghost' as it was missing.");
    }
    Tolvark::Common::CTQInstanceCounter::Release();
    // Font stood at 1 before the release, so a result of 2 would mean that the old counts had
    // survived.
    EXPECT_EQ(Tolvark::Common::CTQInstanceCounter::Instance().Increment("Font"), 1);
}

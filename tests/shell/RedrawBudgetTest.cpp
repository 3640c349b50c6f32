#include "shell/CTQRedrawBudget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using Clock = CTQRedrawBudget::Clock;

// Loading for ten seconds with a redraw whenever one is due: how many redraws there are and
// what share of the time they take, for presents from nearly free to very slow.
TEST(RedrawBudget, RedrawsStayFewAndASmallShareOfLoadingWhateverAPresentCosts)
{
    struct Case {
        Clock::duration cost;
        int maxRedraws;
    };
    const Case cases[] = {{0ms, 31}, {1ms, 31}, {44ms, 24}, {400ms, 3}, {2s, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.cost).count());
        CTQRedrawBudget budget;
        const Clock::time_point start{};
        Clock::time_point now = start;
        int redraws = 0;
        Clock::duration drawing{};
        // One command a millisecond.
        while (now - start < 10s) {
            if (budget.IsDue(now)) {
                ++redraws;
                budget.Drawn(now, now + c.cost);
                now += c.cost;
                drawing += c.cost;
            }
            now += 1ms;
        }
        EXPECT_GE(redraws, 1);
        EXPECT_LE(redraws, c.maxRedraws);
        // The first redraw is due at once; every later one keeps drawing near a tenth.
        EXPECT_LE((drawing - c.cost).count(), (now - start).count() / 10 + 1);
    }
}

TEST(RedrawBudget, TheFirstRedrawIsDueAtOnceAndTheNextAfterTheInterval)
{
    CTQRedrawBudget budget(100ms, 0.5);
    const Clock::time_point t{Clock::duration(123456789)};
    EXPECT_TRUE(budget.IsDue(t));
    budget.Drawn(t, t + 10ms);
    EXPECT_FALSE(budget.IsDue(t + 109ms));
    EXPECT_TRUE(budget.IsDue(t + 110ms));
    budget.Drawn(t + 110ms, t + 410ms); // 300 ms: as long again before the next one
    EXPECT_FALSE(budget.IsDue(t + 709ms));
    EXPECT_TRUE(budget.IsDue(t + 710ms));
}

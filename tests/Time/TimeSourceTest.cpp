/*
 * Drives the time classes from a counter that moves only when a test advances it, so elapsed times
 * can be compared exactly and no test sleeps. The counter function handed to a clock shares its
 * value with the test, which is how a later Advance reaches a clock already built. The music clock
 * is a process-wide pointer, so the provider test sets it and clears it again.
 */
#include "Data/Exceptions/CTQException.h"
#include "Time/CTQCycleCounterTimeSource.h"
#include "Time/CTQFrameStopwatch.h"
#include "Time/CTQGenInterval.h"
#include "Time/CTQTimer.h"
#include "Time/CTQTimerProvider.h"
#include "Time/TQMusicClock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tolvark::Time;

namespace {
// A counter in milliseconds that the test moves by hand.
struct ManualCounter {
    // Shared, because Counter() hands out a function that keeps its own pointer to the value. The
    // start at 1000000 shows up a clock that returns the raw count instead of the time since its
    // start.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1000000);
    TQCounter Counter() const
    {
        auto n = now;
        return TQCounter{[n] { return *n; }, 1000};
    }
    void Advance(std::int64_t ms) { *now += ms; }
};

// The -1 stays visible if GetTime writes nothing.
std::int32_t Time(ITQTimeSource& source)
{
    std::int32_t t = -1;
    source.GetTime(t);
    return t;
}
} // namespace

TEST(CycleCounter, StatesAndTimes)
{
    ManualCounter clock;
    CTQCycleCounterTimeSource source(clock.Counter());
    // State 2 is reported before the first Start; the provider test below sees 0 once a source has
    // started.
    EXPECT_EQ(source.GetState(), 2);
    EXPECT_EQ(Time(source), 0);
    EXPECT_FALSE(source.Reset());

    EXPECT_TRUE(source.Start());
    clock.Advance(1500);
    EXPECT_EQ(Time(source), 1500);
    EXPECT_FALSE(source.Start()); // already running: nothing changes
    EXPECT_EQ(Time(source), 1500);

    EXPECT_TRUE(source.Stop());
    clock.Advance(700);
    EXPECT_EQ(Time(source), 1500); // the time at the stop
    EXPECT_EQ(source.SetTime(5000), 0);
    EXPECT_EQ(Time(source), 5000);
    EXPECT_FALSE(source.Stop());

    EXPECT_TRUE(source.Start()); // starts again at 0
    clock.Advance(10);
    EXPECT_EQ(Time(source), 10);
    // Setting the time of a running source moves its base, and counting goes on from there: 20000
    // + 5 = 20005.
    EXPECT_EQ(source.SetTime(20000), 0);
    clock.Advance(5);
    EXPECT_EQ(Time(source), 20005);

    EXPECT_TRUE(source.Reset());
    EXPECT_EQ(Time(source), 0);
    EXPECT_EQ(source.SetTime(300), 1); // reset: no effect
    EXPECT_EQ(Time(source), 0);
}

TEST(TimerProvider, ForwardsToTheMusicClockOrItsOwnCounter)
{
    ManualCounter clock;
    CTQTimerProvider provider(clock.Counter());
    TQSetMusicClock(nullptr);
    EXPECT_EQ(Time(provider), 0);
    EXPECT_EQ(provider.GetState(), 2);
    EXPECT_FALSE(provider.Start());

    CTQCycleCounterTimeSource music(clock.Counter());
    // From here the provider passes its calls on to this local object, so the pointer has to be
    // cleared before the object goes out of scope.
    TQSetMusicClock(&music);
    EXPECT_TRUE(provider.Start());
    EXPECT_EQ(music.GetState(), 0);
    provider.SetTime(4000);
    EXPECT_EQ(Time(music), 4000);
    EXPECT_EQ(provider.GetFreeClock().GetState(), 2);

    // Selector 1 picks the provider's own counter although a music clock is still set. The music
    // clock would read 4025 after the advance, so the 25 shows which one answered.
    provider.SetSelector(1);
    EXPECT_TRUE(provider.Start());
    clock.Advance(25);
    EXPECT_EQ(Time(provider), 25);
    TQSetMusicClock(nullptr);
}

TEST(FrameTimers, FramesPerSecondAndStopwatch)
{
    CTQTimer timer(0);
    for (std::uint32_t t = 10; t <= 200; t += 10)
        timer.Tick(t);
    EXPECT_EQ(timer.GetFPS(), 0.0f); // 200 ms have not passed yet
    timer.Tick(250);
    // Twenty ticks up to 200 and the one at 250 make 21 frames in 250 ms, which is 84 per second.
    EXPECT_FLOAT_EQ(timer.GetFPS(), 1000.0f / 250.0f * 21.0f);
    timer.Tick(300); // a slow phase keeps the last value until 200 ms have passed
    EXPECT_FLOAT_EQ(timer.GetFPS(), 84.0f);
    timer.Tick(451);
    // The phase began at 250, so the ticks at 300 and 451 are 2 frames in 201 ms.
    EXPECT_FLOAT_EQ(timer.GetFPS(), 1000.0f / 201.0f * 2.0f);

    ManualCounter clock;
    CTQFrameStopwatch watch(clock.Counter());
    watch.Lap();
    clock.Advance(16);
    EXPECT_FLOAT_EQ(watch.Elapsed(), 0.016f);
    // Elapsed also starts a new lap, so asking twice without an advance gives 0.
    EXPECT_EQ(watch.Elapsed(), 0.0f);
    clock.Advance(-5);
    EXPECT_EQ(watch.Elapsed(), 0.0f); // never negative
}

TEST(Interval, LengthKeepsTheEnd)
{
    CTQGenInterval<int> interval(100, 200, 100);
    interval.SetLength(50);
    // The end follows the length: 100 + 50 = 150.
    EXPECT_EQ(interval.end, 150);
    // Zero is refused like a negative length, and the last check shows that a refused length
    // leaves the old one in place.
    for (int bad : {0, -5}) {
        try {
            interval.SetLength(bad);
            FAIL();
        } catch (const Tolvark::Data::Exceptions::CTQException& e) {
            EXPECT_STREQ(e.GetMessage(), "Interval's length has been set negative!");
        }
    }
    EXPECT_EQ(interval.length, 50);
}

/*
 * Checks how the part files of a capture are named, and how a frame number turns into a time and a
 * stretch of sound samples at 60 frames a second.
 */
#include "video/CaptureClock.h"
#include "video/CaptureFileName.h"

#include <gtest/gtest.h>

using namespace quarn;

TEST(CaptureFileName, PartsReplaceTheExtensionOnly)
{
    // Only a dot after the last slash or backslash can start the extension, so "out.d/rec" keeps
    // its directory. Part numbers are padded to two digits and simply grow longer at 100.
    const struct {
        const char* path;
        int part;
        const char* file;
    } cases[] = {
        {"pallomir-capture.avi", 1, "pallomir-capture.01.avi"},
        {"c:\\tmp\\bla.avi", 1, "c:\\tmp\\bla.01.avi"},
        {"take.AVI", 2, "take.02.avi"},
        {"a.b.avi", 12, "a.b.12.avi"},
        {"out/rec", 3, "out/rec.03.avi"},
        {"out.d/rec", 1, "out.d/rec.01.avi"},
        {"out.d\\rec", 1, "out.d\\rec.01.avi"},
        {"rec.", 1, "rec.01.avi"},
        {"rec.avi", 100, "rec.100.avi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapturePartPath(CaptureBaseName(c.path), c.part), c.file) << c.path;
}

TEST(CaptureClock, FrameTimesAndSoundStretchesFollowTheFrameNumber)
{
    CaptureClock clock;
    std::vector<std::int32_t> times;
    std::int64_t samples22050 = 0;
    for (int k = 0; k < 60; ++k, clock.Advance()) {
        times.push_back(clock.GetTimeMs());
        EXPECT_EQ(clock.GetSamplesInFrame(44100), 735);
        EXPECT_EQ(clock.GetSamplesInFrame(48000), 800);
        EXPECT_EQ(clock.GetFirstSample(22050), samples22050);
        const int n = clock.GetSamplesInFrame(22050);
        // 22050 ÷ 60 = 367.5, so the stretches vary by one sample, yet each must start where the
        // previous one ended.
        EXPECT_TRUE(n == 367 || n == 368) << n;
        samples22050 += n;
    }
    EXPECT_EQ(times[0], 0);
    // k × 1000 ÷ 60 rounded down: 16.67 gives 16, 33.33 gives 33. Adding 16 ms a frame would reach
    // only 960 after a second.
    EXPECT_EQ(times[1], 16);
    EXPECT_EQ(times[2], 33);
    EXPECT_EQ(times[3], 50);
    EXPECT_EQ(clock.GetTimeMs(), 1000);
    EXPECT_EQ(samples22050, 22050);
    // An hour in, the clock is still exact.
    EXPECT_EQ(clock.TimeMsOf(216000), 3600000);
    EXPECT_EQ(clock.TimeMsOf(216001), 3600016);
    // The product 216000 × 44100 is more than 32 bits can hold.
    EXPECT_EQ(clock.SampleOf(216000, 44100), 158760000);
}

// The animation modifier without a device: its parameters as the editor lists them, and the
// frame it shows as the demo time moves forwards and backwards.
#include "EditorRows.h"
#include "Modifier/CAnimModifier.h"
#include "engine/scene/Overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

struct Steps {
    const char* type;
    const char* start;
    const char* end;
    const char* delay;
};

void Configure(CAnimModifier& anim, const Steps& setup)
{
    SetParam(anim, "Type", setup.type);
    SetParam(anim, "Start Index", setup.start);
    SetParam(anim, "End Index", setup.end);
    SetParam(anim, "Delay", setup.delay);
}

// The frame shown at each of the times, in order.
std::vector<int> FramesAt(CAnimModifier& anim, const std::vector<int>& times)
{
    std::vector<int> frames;
    for (int time : times) {
        anim.Update(&time);
        frames.push_back(anim.GetCurrentFrame());
    }
    return frames;
}

} // namespace

TEST(AnimModifier, ListsTheOverlayParametersAndItsOwnGroupWithTenFrameSlots)
{
    CAnimModifier anim(nullptr);
    CBillBoardModifier overlay(nullptr);
    const std::string expectedTail =
        Row("Animation", kGroup, "<N/A>", "<N/A>") +
        Row("Start Index", "class Tolvark::Data::CTQObject<unsigned char,unsigned char>", "0", "[0,10]") +
        Row("End Index", "class Tolvark::Data::CTQObject<unsigned char,unsigned char>", "0", "[0,10]") +
        Row("Delay", "class Tolvark::Data::CTQObject<unsigned short,unsigned short>", "100", "[1,]") +
        Row("Type", "class Tolvark::Data::CTQEnum", "Wrap", "Wrap,Once,PingPong,Random");
    EXPECT_EQ(Listing(anim), Listing(overlay) + expectedTail);
    EXPECT_EQ(anim.GetTypeName().Str(), "Animation");
    ASSERT_EQ(anim.GetInputCount(), 10u);
    for (unsigned slot = 0; slot < 10; ++slot)
        EXPECT_EQ(anim.GetInputType(slot)->GetName().Str(), "class quarn::IAbstractRenderableModifier");
    ASSERT_EQ(anim.GetOutputCount(), 1u);
    EXPECT_EQ(anim.GetOutput(0), static_cast<quarn::IAbstractRenderableModifier*>(&anim));
}

TEST(AnimModifier, SteppingTypesForwardsAndBackwards)
{
    const struct {
        Steps setup;
        std::vector<int> times;
        std::vector<int> frames;
    } cases[] = {
        // Ping-pong turns at both ends.
        {{"PingPong", "0", "2", "100"}, {0, 100, 200, 300, 400, 500}, {0, 1, 2, 1, 0, 1}},
        // Wrap starts over after the end, and wraps round backwards.
        {{"Wrap", "0", "2", "100"}, {0, 100, 200, 300, 400, 100, 0}, {0, 1, 2, 0, 1, 1, 0}},
        // Once stops at the end; backwards it steps to the start and stops there.
        {{"Once", "0", "3", "50"}, {0, 100, 150, 400, 300, 200, 0}, {0, 2, 3, 3, 1, 0, 0}},
        {{"Once", "1", "3", "100"}, {1000, 900, 500, 0}, {3, 2, 1, 1}},
        // Ping-pong stepped back retraces its path.
        {{"PingPong", "0", "2", "100"}, {500, 400, 300, 200, 100, 0}, {1, 0, 1, 2, 1, 0}},
        // A whole delay must pass before a step, in either direction.
        {{"Wrap", "0", "5", "100"}, {99, 100, 199, 101, 100, 1, 0}, {0, 1, 1, 1, 1, 1, 0}},
        // A range of one frame always shows it, whatever the type and the time.
        {{"Wrap", "4", "4", "100"}, {0, 100, 1000, 200}, {4, 4, 4, 4}},
        {{"PingPong", "7", "7", "10"}, {0, 55, 1000, 0}, {7, 7, 7, 7}},
        {{"Random", "2", "2", "10"}, {0, 55, 1000, 0}, {2, 2, 2, 2}},
        // A reversed range stands still forwards and backwards.
        {{"Random", "5", "3", "10"}, {0, 100, 0}, {0, 0, 0}},
        // The range may be moved onto frame 10, which no slot feeds.
        {{"Wrap", "9", "10", "100"}, {0, 100, 200}, {9, 10, 9}},
    };
    for (const auto& c : cases) {
        CAnimModifier anim(nullptr);
        Configure(anim, c.setup);
        EXPECT_EQ(FramesAt(anim, c.times), c.frames)
            << c.setup.type << " " << c.setup.start << ".." << c.setup.end << " every " << c.setup.delay;
    }
}

TEST(AnimModifier, RandomNeverShowsAFrameTwiceInARowAndUsesTheWholeRange)
{
    for (const char* end : {"1", "3", "9"}) {
        CAnimModifier anim(nullptr);
        Configure(anim, {"Random", "0", end, "10"});
        std::vector<int> seen(11, 0);
        int previous = anim.GetCurrentFrame();
        for (int time = 10; time <= 20000; time += 10) {
            anim.Update(&time);
            const int frame = anim.GetCurrentFrame();
            ASSERT_NE(frame, previous) << "at " << time << " ms, 0.." << end;
            ASSERT_GE(frame, 0);
            ASSERT_LE(frame, std::stoi(end));
            ++seen[frame];
            previous = frame;
        }
        for (int frame = 0; frame <= std::stoi(end); ++frame)
            EXPECT_GT(seen[frame], 0) << "frame " << frame << " of 0.." << end;
        // Backwards as well.
        for (int time = 19990; time >= 0; time -= 10) {
            anim.Update(&time);
            ASSERT_NE(anim.GetCurrentFrame(), previous) << "back at " << time << " ms";
            previous = anim.GetCurrentFrame();
        }
    }
}

// Each frame shows the picture of the overlay in its slot, and a frame without one nothing.
TEST(AnimModifier, FramesShowThePicturesOfTheirInputs)
{
    CAnimModifier anim(nullptr);
    CBillBoardModifier first(nullptr), second(nullptr);
    first.GetOverlay().SetTexture("first.png");
    second.GetOverlay().SetTexture("second.png");
    anim.SetInput(0, first.GetOutput(0));
    anim.SetInput(2, second.GetOutput(0));
    // The frames draw them: their own updates no longer do.
    EXPECT_TRUE(first.renderedByConsumer);
    EXPECT_TRUE(second.renderedByConsumer);
    Configure(anim, {"Wrap", "0", "2", "100"});
    const char* shown[] = {"first.png", "", "second.png", "first.png"};
    for (int step = 0; step < 4; ++step) {
        int time = step * 100;
        anim.Update(&time);
        EXPECT_EQ(anim.GetFrameTexture(anim.GetCurrentFrame()).Str(), shown[step]) << time;
        EXPECT_EQ(anim.GetOverlay().GetTextureName().Str(), shown[step]) << time;
    }
    // A picture chosen after the connection is the one shown.
    first.GetOverlay().SetTexture("later.png");
    EXPECT_EQ(anim.GetFrameTexture(0).Str(), "later.png");
    EXPECT_EQ(anim.GetFrameTexture(10).Str(), "");
    anim.ClearInput(0);
    EXPECT_FALSE(first.renderedByConsumer);
    EXPECT_EQ(anim.GetFrameTexture(0).Str(), "");
}

/*
 * Drives the OGG player modifier through its named parameters and checks the effect on the
 * fixture's player, clock and sound buffer. Those outlive the modifier, so they can still be read
 * after it is deleted. Each test owns its modifier by pointer, since a second cannot be
 * constructed while one exists.
 */
#include "Modifier/COGGPlayerModifier.h"

#include "DemoSys/CTQParam.h"
#include "DemoSys/IEntityFactory.h"
#include "MusicPlayerFixture.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tolvark;
using Tolvark::Sound::CTQMusicPlayer;

namespace pallomir::test {
namespace {

class OGGTuneTest : public MusicPlayerFixture {
protected:
    // ASSERT_NE leaves only this helper on an unknown name; the calling test carries on.
    static void Set(COGGPlayerModifier& tune, const char* name, const char* value)
    {
        DemoSys::CTQParam* param = tune.GetParamByName(name);
        ASSERT_NE(param, nullptr) << name;
        param->GetObj()->FromString(value);
        param->Notify();
    }
    static std::string Get(COGGPlayerModifier& tune, const char* name)
    {
        return tune.GetParamByName(name)->GetObj()->ToString();
    }
};

TEST_F(OGGTuneTest, VolumeIsClampedAndReachesTheBuffer)
{
    auto tune = std::make_unique<COGGPlayerModifier>(nullptr);
    const struct {
        const char* set;
        const char* stored;
        // Hundredths of a decibel, (volume - 100) * 100 after clamping to 0..100: 50 gives -5000,
        // and -5 is stored as 0 and gives -10000.
        std::int32_t decibels;
    } cases[] = {{"150", "100", 0}, {"-5", "0", -10000}, {"50", "50", -5000}};
    for (const auto& c : cases) {
        Set(*tune, "Volume", c.set);
        EXPECT_EQ(Get(*tune, "Volume"), c.stored);
        // 1 is none of the expected values, so a call that leaves it unwritten fails the check.
        std::int32_t volume = 1;
        m_backend.Buffer().GetVolume(&volume);
        EXPECT_EQ(volume, c.decibels) << c.set;
    }
}

TEST_F(OGGTuneTest, OnlyOneInstanceAtATime)
{
    auto first = std::make_unique<COGGPlayerModifier>(nullptr);
    EXPECT_EQ(Failure([] { COGGPlayerModifier second(nullptr); }),
              "One instance of the OGG player is enough!");
    // The constructor that threw must leave the count at 1.
    EXPECT_EQ(COGGPlayerModifier::InstanceCount(), 1);
    first.reset();
    EXPECT_EQ(COGGPlayerModifier::InstanceCount(), 0);
    EXPECT_NO_THROW(COGGPlayerModifier again(nullptr));
}

TEST_F(OGGTuneTest, PlayingDrivesThePlayer)
{
    auto tune = std::make_unique<COGGPlayerModifier>(nullptr);
    Set(*tune, "FileName", MusicFile("stereo44k.ogg").c_str());
    Set(*tune, "Playing", "false"); // while stopped: rewinds without an error
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_RESET);
    Set(*tune, "Playing", "true");
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_PLAYING);
    // 44100 frames at 44.1 kHz are one second, hence 1000 ms below.
    Play(44100);
    EXPECT_EQ(Time(), 1000);
}

TEST_F(OGGTuneTest, DeletingWhilePlayingStopsRewindsAndDropsTheMusic)
{
    auto tune = std::make_unique<COGGPlayerModifier>(nullptr);
    Set(*tune, "FileName", MusicFile("stereo44k.ogg").c_str());
    Set(*tune, "Playing", "true");
    // Half a second in, so the zero time below shows a real rewind.
    Play(44100 / 2);
    tune.reset();
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_RESET);
    EXPECT_EQ(Time(), 0);
    EXPECT_FALSE(Player().HasMusic());
}

} // namespace
} // namespace pallomir::test

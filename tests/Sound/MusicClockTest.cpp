// The player as the demo clock: times, states, status codes and errors.
#include "MusicPlayerFixture.h"

#include "Data/Exceptions/CTQException.h"
#include "Sound/CTQNamedEvent.h"
#include "Sound/CTQNamedMutex.h"
#include "Time/TQMusicClock.h"
#include "support/TempDir.h"

using namespace Tolvark;
using namespace Tolvark::Sound;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::Platform::CTQSoundBuffer;

namespace pallomir::test {
namespace {

using MusicClockTest = MusicPlayerFixture;

TEST_F(MusicClockTest, ReadsZeroBeforeAnythingPlayed)
{
    EXPECT_EQ(Time(), 0);
    EXPECT_LT(MusicGetPosition(), 1); // the start position lies below 0 and is clamped
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    EXPECT_EQ(Time(), 0);
}

TEST_F(MusicClockTest, SetTimeReadsBackInEveryState)
{
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    for (const std::int32_t t : {0, 1, 17, 999, 1234, 2999, 65432, 3600000}) {
        Player().Reset();
        ASSERT_EQ(Player().GetState(), CTQMusicPlayer::STATE_RESET);
        EXPECT_EQ(Player().SetTime(t), 0);
        EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_STOPPED);
        EXPECT_EQ(Time(), t) << "from reset";
        // Moving elsewhere first shows that the second call sets the time, rather than the value
        // from above still standing.
        Player().SetTime(t / 2);
        Player().SetTime(t);
        EXPECT_EQ(Time(), t) << "while stopped";
        Player().Start();
        Player().SetTime(t);
        // The manual buffer moves only when the test advances it, so an exact value can be
        // expected even while playing.
        EXPECT_EQ(Time(), t) << "while playing";
        EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_PLAYING);
    }
}

TEST_F(MusicClockTest, CountsPlayedSoundAndFreezesWhenStopped)
{
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().SetTime(500);
    Player().Start();
    // LastPeriod also waits until the streaming thread has reached its pacer, so the thread is
    // known to be running.
    EXPECT_EQ(m_backend.pacer->LastPeriod(), std::chrono::milliseconds(250));
    // 22050 frames at 44100 Hz are 500 ms, which takes the clock from 500 to 1000.
    Play(44100 / 2);
    EXPECT_EQ(Time(), 1000);
    // 441 frames are 10 ms. No refill happens here, so the clock must follow the device position
    // and not count refilled blocks.
    m_backend.Buffer().AdvanceFrames(441); // between two refills
    EXPECT_EQ(Time(), 1010);
    Player().Stop();
    // A whole second of device movement after Stop must leave no trace: the next start continues
    // from 1010, giving 2010 after one more second.
    m_backend.Buffer().AdvanceFrames(44100);
    EXPECT_EQ(Time(), 1010);
    Player().Start();
    Play(44100);
    EXPECT_EQ(Time(), 2010);
    Player().Reset();
    EXPECT_EQ(Time(), 0);
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_RESET);
}

// The player's methods accept a repeated call without throwing and leave the result in
// GetLastCode, while the free functions return the code directly.
TEST_F(MusicClockTest, RepeatedStopAndStartAreHarmless)
{
    EXPECT_NO_THROW(Player().Stop());
    EXPECT_NO_THROW(Player().Stop());
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_STOPPED);
    EXPECT_TRUE(Player().Start());
    EXPECT_EQ(Player().GetLastCode(), TQ_MUSIC_OK);
    EXPECT_NO_THROW(Player().Start());
    EXPECT_EQ(Player().GetLastCode(), TQ_MUSIC_ALREADY_PLAYING);
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_PLAYING);
    EXPECT_NO_THROW(Player().Reset());
    EXPECT_NO_THROW(Player().Reset());
    EXPECT_EQ(MusicStop(), TQ_MUSIC_NOT_PLAYING);
}

// A second initialisation reports its own code but keeps the buffer and the clock. The player's
// Init takes that code as no error and does not throw.
TEST_F(MusicClockTest, SecondInitChangesNothing)
{
    CTQSoundBuffer* buffer = MusicGetBuffer();
    Player().SetTime(700);
    EXPECT_EQ(MusicInit(nullptr), TQ_MUSIC_ALREADY_INITIALISED);
    EXPECT_EQ(MusicGetBuffer(), buffer);
    EXPECT_EQ(Time(), 700);
    EXPECT_NO_THROW(Player().Init(nullptr));
}

TEST_F(MusicClockTest, NamedObjectsLiveWhileInitialised)
{
    const auto event = CTQNamedEvent::Open("KLONG_player_event");
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->IsSet());
    EXPECT_TRUE(CTQNamedMutex::Open("KLONG_Mutex"));
    // After this the fixture's TearDown finds the player uninitialised and skips its own ShutDown.
    Player().ShutDown();
    EXPECT_FALSE(CTQNamedMutex::Open("KLONG_Mutex"));
    EXPECT_EQ(MusicShutDown(), TQ_MUSIC_NOT_INITIALISED);
    EXPECT_EQ(MusicPlay(), TQ_MUSIC_NOT_INITIALISED);
    EXPECT_EQ(MusicStop(), TQ_MUSIC_NOT_INITIALISED);
}

TEST_F(MusicClockTest, FailuresThrowTheirTexts)
{
    WriteFile("junk.ogg", "this is not music");
    try {
        Player().Load("junk.ogg");
        FAIL() << "no exception";
    } catch (const CTQException& e) {
        // The code in the text is -1 shown as an unsigned 32-bit hexadecimal number.
        EXPECT_STREQ(e.GetMessage(), "Init failed: Error 0xffffffff file: 'junk.ogg'");
    }
    EXPECT_FALSE(Player().HasMusic());
    EXPECT_THROW(Player().Load("missing.ogg"), CTQException);

    Player().ShutDown();
    try {
        Player().SetTime(5);
        FAIL() << "no exception";
    } catch (const CTQException& e) {
        EXPECT_STREQ(e.GetMessage(), "SetPos failed: Error 0x1");
    }
}

// A failed load also drops the music that was loaded before it. Playback is then all zeros, but
// the clock still counts from 1000 to 1500 over half a second.
TEST_F(MusicClockTest, ABrokenLoadLeavesNoMusicButAClock)
{
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    WriteFile("junk.ogg", std::string(5000, 'x'));
    EXPECT_THROW(Player().Load("junk.ogg"), CTQException);
    Player().SetTime(1000);
    Player().Start();
    const std::vector<std::int16_t> heard = Play(44100 / 2);
    EXPECT_EQ(heard, std::vector<std::int16_t>(heard.size(), 0));
    EXPECT_EQ(Time(), 1500);
}

TEST_F(MusicClockTest, ReleasedMusicLeavesSilenceUntilTheNextLoad)
{
    const Decoded ref = DecodeReference(MusicFile("stereo44k.ogg"));
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().Start();
    Play(44100 / 4);
    Player().ReleaseMusic();
    EXPECT_FALSE(Player().HasMusic());
    // Release does not rewind the clock, so the reset makes the following half second end at
    // exactly 500.
    Player().Reset();
    Player().Start();
    std::vector<std::int16_t> heard = Play(44100 / 2);
    EXPECT_EQ(heard, std::vector<std::int16_t>(heard.size(), 0));
    EXPECT_EQ(Time(), 500);
    // Loading while playing joins the music at the clock's time and not at its start. At 500 ms
    // that is 22050 stereo frames, or 44100 single values into the reference.
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    heard = Play(44100 / 2);
    EXPECT_EQ(heard, Slice(ref.samples, 44100 * 2 / 2, heard.size()));
}

TEST_F(MusicClockTest, VolumeReachesTheBuffer)
{
    Player().SetVolume(-2500);
    std::int32_t volume = 0;
    m_backend.Buffer().GetVolume(&volume);
    EXPECT_EQ(volume, -2500);
}

TEST_F(MusicClockTest, ThePlayerIsTheDemoClock)
{
    // The clock interface and the player are the same object, so a change through one must show
    // through the other.
    Tolvark::Time::ITQTimeSource& clock = *Tolvark::Time::TQGetMusicClock();
    ASSERT_EQ(&clock, &Player());
    EXPECT_EQ(clock.GetState(), Player().GetState());
    clock.SetTime(4321);
    std::int32_t ms = 0;
    clock.GetTime(ms);
    EXPECT_EQ(ms, 4321);
    EXPECT_TRUE(clock.Start());
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_PLAYING);
    EXPECT_TRUE(clock.Stop());
    EXPECT_TRUE(clock.Reset());
    EXPECT_EQ(Player().GetState(), CTQMusicPlayer::STATE_RESET);
}

// The device backend and the wall-clock streaming thread come up and go down again; no
// sound is waited for.
TEST(MusicDeviceTest, DefaultBackendStartsAndStops)
{
    // Without the fixture, the test must choose the default backend itself, before MusicInit, and
    // end with its own shutdown. That shutdown comes while playing, so it has to stop the sound
    // and the thread as well.
    MusicSetBackend({});
    ASSERT_EQ(MusicInit(nullptr), TQ_MUSIC_OK);
    EXPECT_EQ(MusicSetPos(1000), TQ_MUSIC_OK);
    EXPECT_EQ(MusicPlay(), TQ_MUSIC_OK);
    EXPECT_EQ(MusicStop(), TQ_MUSIC_OK);
    EXPECT_EQ(MusicPlay(), TQ_MUSIC_OK);
    EXPECT_EQ(MusicShutDown(), TQ_MUSIC_OK);
    EXPECT_FALSE(MusicIsPlaying());
}

} // namespace
} // namespace pallomir::test

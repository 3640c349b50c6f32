// The sound that reaches the device, and the recorder's pull, against libvorbisfile's own
// decode of the same file.
#include "MusicPlayerFixture.h"

#include "Sound/TQMulDiv.h"

using namespace Tolvark;
using namespace Tolvark::Sound;
using Tolvark::Platform::CTQSoundBuffer;

namespace pallomir::test {
namespace {

// First sample value the music holds at a time.
std::int64_t SampleAt(const Decoded& ref, std::int32_t ms)
{
    // Samples are interleaved, so the frame number is scaled by the channels last, which keeps the
    // index on the first channel: 500 ms of stereo at 44100 Hz is frame 22050, value 44100.
    return TQMulDiv(ms, ref.rate, 1000) * ref.channels;
}

class MusicStreamTest : public MusicPlayerFixture, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    void SetUp() override
    {
        // The lead must be set before the base SetUp, because Make copies it into the buffer
        // factory there; a later change would not reach the buffer.
        m_backend.writeLead = GetParam();
        MusicPlayerFixture::SetUp();
    }
};

TEST_P(MusicStreamTest, DeviceHearsTheDecodedMusicAcrossSeeks)
{
    const Decoded ref = DecodeReference(MusicFile("stereo44k.ogg"));
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().Start();
    // 110250 frames are two and a half seconds, played in ten pieces, so the refills have to join
    // without a gap or a repeat.
    std::vector<std::int16_t> heard = Play(44100 * 5 / 2);
    EXPECT_EQ(heard, Slice(ref.samples, 0, heard.size()));
    EXPECT_EQ(Time(), 2500);

    // With stopped set, the seek happens between Stop and Start; otherwise it happens in mid-play,
    // where sound already written to the buffer must be replaced.
    struct Seek {
        std::int32_t ms;
        bool stopped;
    };
    for (const Seek seek :
         {Seek{1234, false}, Seek{300, true}, Seek{2900, false}, Seek{17, true}, Seek{0, false}}) {
        if (seek.stopped) Player().Stop();
        Player().SetTime(seek.ms);
        if (seek.stopped) Player().Start();
        // The 7 extra frames leave the next seek off a piece boundary. They last about 0.16 ms, so
        // the clock still reads 1250 ms more, such as 2484 after the seek to 1234. The seek to
        // 2900 runs past the end of the music, where the reference slice holds zeros.
        heard = Play(44100 * 5 / 4 + 7);
        EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, seek.ms), heard.size())) << "seek to " << seek.ms;
        EXPECT_EQ(Time(), seek.ms + 1250);
    }
}

TEST_P(MusicStreamTest, PastTheEndSilenceAndTheClockGoesOn)
{
    const Decoded ref = DecodeReference(MusicFile("stereo44k.ogg"));
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().SetTime(2500);
    Player().Start();
    std::vector<std::int16_t> heard = Play(44100 * 2);
    // Some music has to remain after 2500 ms, or the comparison below would only match silence
    // with silence.
    ASSERT_GT(ref.samples.size(), static_cast<std::size_t>(SampleAt(ref, 2500)));
    EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, 2500), heard.size()));
    EXPECT_EQ(Time(), 4500);
    heard = Play(44100);
    EXPECT_EQ(heard, std::vector<std::int16_t>(heard.size(), 0));
    EXPECT_EQ(Time(), 5500);

    // A seek beyond the end is silence too; a seek back brings the music again.
    Player().SetTime(60000);
    heard = Play(44100 / 2);
    EXPECT_EQ(heard, std::vector<std::int16_t>(heard.size(), 0));
    EXPECT_EQ(Time(), 60500);
    Player().SetTime(100);
    heard = Play(44100 / 2);
    EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, 100), heard.size()));
}

TEST_P(MusicStreamTest, NegativeTimeIsSilenceUntilTheMusicStarts)
{
    const Decoded ref = DecodeReference(MusicFile("stereo44k.ogg"));
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().SetTime(-100);
    EXPECT_EQ(Time(), 0);
    Player().Start();
    const std::vector<std::int16_t> heard = Play(44100 / 4);
    // The slice starts 8820 values before the music, so 4410 stereo frames of silence are
    // expected, then the music from its first sample. Of the 250 ms played, 100 are spent below
    // zero, which leaves the clock at 150.
    EXPECT_EQ(heard, Slice(ref.samples, -SampleAt(ref, 100), heard.size()));
    EXPECT_EQ(Time(), 150);
}

TEST_P(MusicStreamTest, MonoAtHalfRateRebuildsTheBufferAndCountsMilliseconds)
{
    const Decoded ref = DecodeReference(MusicFile("mono22k.ogg"));
    Player().Load(MusicFile("stereo44k.ogg").c_str());
    Player().Start();
    Play(44100 / 2);

    // Loaded while playing: the new buffer goes on from the clock's time.
    Player().Load(MusicFile("mono22k.ogg").c_str());
    // The format change forces a new sound buffer, and the fixture's backend now has to point at
    // that one.
    EXPECT_EQ(m_backend.Buffer().GetFormat().channels, 1);
    const Platform::TQWaveFormat format = Player().GetWaveFormat();
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 22050u);
    EXPECT_EQ(format.blockAlign, 2);
    // 22050 mono frames of 2 bytes each make the buffer exactly one second long.
    EXPECT_EQ(m_backend.Buffer().GetSize(), 44100u);
    EXPECT_EQ(Time(), 500);
    // 11025 frames now last 500 ms, not 250, so the clock must count with the new rate while
    // keeping the time it had.
    std::vector<std::int16_t> heard = Play(22050 / 2);
    EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, 500), heard.size()));
    EXPECT_EQ(Time(), 1000);

    Player().Stop();
    Player().SetTime(1500);
    EXPECT_EQ(Time(), 1500);
    Player().Start();
    heard = Play(22050);
    EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, 1500), heard.size()));
    EXPECT_EQ(Time(), 2500);
}

// The expected samples and times are the same for both leads, so neither may depend on it.
INSTANTIATE_TEST_SUITE_P(WriteLeads, MusicStreamTest, ::testing::Values(0u, 4096u));

// The frames here are capture steps at 60 per second, not sample frames.
struct CaptureCase {
    const char* file;
    std::int32_t frames;
};

class MusicCaptureTest : public MusicPlayerFixture, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(MusicCaptureTest, FramesPullContinuousSamplesWhileTheClockMoves)
{
    const Decoded ref = DecodeReference(MusicFile(GetParam().file));
    Player().Load(MusicFile(GetParam().file).c_str());
    Player().BeginCapture();
    std::vector<std::int16_t> recorded;
    std::int64_t frames = 0;
    for (std::int64_t k = 0; k < GetParam().frames; ++k) {
        // The clock gets whole milliseconds, so step 1 is at 16 and not 16.67. The pull must not
        // follow that rounding: at 44100 Hz it continues at sample frame 735, while 16 ms would be
        // about 705.
        const auto ms = static_cast<std::int32_t>(k * 1000 / 60);
        Player().SetTime(ms);
        EXPECT_EQ(Time(), ms);
        const std::int32_t n = CTQMusicPlayer::CaptureFrameLength(k, static_cast<std::int32_t>(ref.rate), 60);
        // Filling with -1 exposes values that PullSamples did not write, even in the silent part
        // where zeros are expected.
        std::vector<std::int16_t> part(static_cast<std::size_t>(n * ref.channels), -1);
        ASSERT_EQ(Player().PullSamples(part.data(), n), n);
        recorded.insert(recorded.end(), part.begin(), part.end());
        frames += n;
    }
    // The step lengths must add up without drift: 200 steps at 44100 Hz give 147000 frames, and
    // 150 at 22050 Hz give 55125.
    EXPECT_EQ(frames, GetParam().frames * ref.rate / 60);
    EXPECT_EQ(recorded, Slice(ref.samples, 0, recorded.size()));

    // Afterwards the player plays from the clock again.
    Player().EndCapture();
    Player().SetTime(1000);
    Player().Start();
    const std::vector<std::int16_t> heard = Play(ref.rate / 4);
    EXPECT_EQ(heard, Slice(ref.samples, SampleAt(ref, 1000), heard.size()));
}

// Past the end of each file, so the silence after the music is part of the record.
INSTANTIATE_TEST_SUITE_P(Files, MusicCaptureTest,
                         ::testing::Values(CaptureCase{"stereo44k.ogg", 200},
                                           CaptureCase{"mono22k.ogg", 150}));

// When the rate does not divide evenly, the step lengths vary so that the total stays exact. 22050
// / 60 is 367.5, so steps 0 and 1 take 367 and 368. At 48001 a fixed 800 would lose one sample
// frame each second.
TEST(CaptureFrameLength, SpreadsTheRateOverTheFrames)
{
    EXPECT_EQ(CTQMusicPlayer::CaptureFrameLength(0, 44100, 60), 735);
    EXPECT_EQ(CTQMusicPlayer::CaptureFrameLength(0, 22050, 60), 367);
    EXPECT_EQ(CTQMusicPlayer::CaptureFrameLength(1, 22050, 60), 368);
    std::int64_t sum = 0;
    for (std::int64_t k = 0; k < 60; ++k)
        sum += CTQMusicPlayer::CaptureFrameLength(k, 48001, 60);
    EXPECT_EQ(sum, 48001);
}

} // namespace
} // namespace pallomir::test

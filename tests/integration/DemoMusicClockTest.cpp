// The demo clock against the music that is heard: a script loads the example music and
// starts playback on SDL's dummy audio driver (which consumes the sound at the real rate,
// without a sound card). The player's timer provider, which the render loop reads, must
// stay within one frame (1/60 s) of the audio position, and the sound waiting at the play
// cursor must be the music at the clock's time, after a seek and after the streaming
// thread has refilled the ring.
#include "Sound/CTQVorbisDecoder.h"
#include "Sound/TQMusic.h"
#include "Time/ITQTimeSource.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "support/LogComplaints.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace pallomir::test;

namespace {

using pallomir::test::Complaints;

// One frame at 60 frames a second.
constexpr double kFrameMs = 1000.0 / 60.0;

// The whole music decoded straight from its start, without seeking.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<std::int16_t> samples; // interleaved
};

Decoded DecodeFromStart(const std::string& path)
{
    const std::string file = ReadFile(path);
    Tolvark::Sound::CTQVorbisDecoder decoder;
    Decoded out;
    if (decoder.Open(file.data(), file.size()) != 0) return out;
    out.channels = decoder.GetChannels();
    out.rate = decoder.GetRate();
    std::vector<char> block(1 << 15);
    for (long got; (got = decoder.Read(block.data(), static_cast<int>(block.size()))) != 0;) {
        if (got < 0) continue;
        const auto* values = reinterpret_cast<const std::int16_t*>(block.data());
        out.samples.insert(out.samples.end(), values, values + got / 2);
    }
    return out;
}

class DemoMusicClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::copy_file(SourcePath("examples/music/demo-music.ogg"), "demo-music.ogg",
                                   std::filesystem::copy_options::overwrite_existing);
        m_reference = DecodeFromStart("demo-music.ogg");
        ASSERT_GT(m_reference.rate, 0);
        m_app.LoadPlugins();
    }
    void TearDown() override { Run(ScriptToken("pause", 1)); }

    void Run(const std::string& script)
    {
        m_app.SetCommandInput(CPallomir::StreamPtr(new StringInput(script)));
        m_app.Listen();
    }

    std::int32_t DemoTime()
    {
        std::int32_t t = 0;
        m_app.GetTimerProvider().GetTime(t);
        return t;
    }
    // Milliseconds of sound the music module counts as played.
    double AudioMs()
    {
        const auto format = Tolvark::Sound::MusicGetFormat();
        return static_cast<double>(Tolvark::Sound::MusicGetPosition()) * 1000.0 /
               (static_cast<double>(format.samplesPerSec) * format.channels);
    }

    // Waits until the demo clock has passed t; false if it does not get there at all.
    bool WaitForDemoTime(std::int32_t t)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (DemoTime() < t) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // With the clock stopped: the sample frame of the music found at the play cursor, or -1.
    // The cursor's sound is matched against the reference decode around the clock's time.
    std::int64_t MusicFrameAtPlayCursor(std::int64_t around)
    {
        Tolvark::Platform::CTQSoundBuffer* buffer = Tolvark::Sound::MusicGetBuffer();
        if (!buffer) return -1;
        std::uint32_t play = 0;
        buffer->GetCurrentPosition(&play, nullptr);
        constexpr std::uint32_t kFrames = 2048;
        const int channels = m_reference.channels;
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0, secondBytes = 0;
        const std::uint32_t bytes = kFrames * 2 * static_cast<std::uint32_t>(channels);
        if (buffer->Lock(play, bytes, &first, &firstBytes, &second, &secondBytes, 0) != 0) return -1;
        std::vector<std::uint8_t> heard(static_cast<std::uint8_t*>(first),
                                        static_cast<std::uint8_t*>(first) + firstBytes);
        if (second)
            heard.insert(heard.end(), static_cast<std::uint8_t*>(second),
                         static_cast<std::uint8_t*>(second) + secondBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        std::vector<std::int16_t> samples(heard.size() / 2);
        std::memcpy(samples.data(), heard.data(), samples.size() * 2);

        // A frame either way of the clock, and a little more.
        const std::int64_t reach = static_cast<std::int64_t>(m_reference.rate) / 30;
        std::int64_t best = -1;
        long bestError = std::numeric_limits<long>::max();
        for (std::int64_t f = std::max<std::int64_t>(0, around - reach); f <= around + reach; ++f) {
            const std::size_t from = static_cast<std::size_t>(f * channels);
            if (from + samples.size() > m_reference.samples.size()) break;
            long error = 0;
            for (std::size_t i = 0; i < samples.size() && error < bestError; ++i)
                error = std::max<long>(
                    error, std::labs(static_cast<long>(samples[i]) - m_reference.samples[from + i]));
            if (error < bestError) {
                bestError = error;
                best = f;
            }
        }
        // The decoder gives the same samples from a seek as from the start, give or take
        // rounding.
        return bestError <= 2 ? best : -1;
    }

    // Stops the clock and checks that the sound at the play cursor is the music at its time.
    void ExpectCursorSoundAtClock()
    {
        Run(ScriptToken("pause", 1));
        const std::int32_t t = DemoTime();
        const std::int64_t expected = static_cast<std::int64_t>(t) * m_reference.rate / 1000;
        const std::int64_t found = MusicFrameAtPlayCursor(expected);
        ASSERT_GE(found, 0) << "the sound at the play cursor is not the music near " << t << " ms";
        EXPECT_LE(std::llabs(found - expected) * 1000.0 / m_reference.rate, kFrameMs)
            << "clock " << t << " ms, sound of " << found * 1000.0 / m_reference.rate << " ms";
    }

    RecordingPresenter m_boxes;
    CPallomir m_app;
    Decoded m_reference;
};

TEST_F(DemoMusicClock, FollowsTheAudioPositionWithinOneFrame)
{
    Run(ScriptToken("music", 3) + ScriptToken("OGG Tune", 3) + ScriptToken("createmodifier", 1) +
        ScriptToken("demo-music.ogg", 3) + ScriptToken("FileName", 3) + ScriptToken("setparam", 1) +
        ScriptToken("6000", 3) + ScriptToken("st", 1) + ScriptToken("play", 1));
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(Complaints(ReadFile("Error.log")), "");
    ASSERT_EQ(m_app.GetTimerProvider().GetSelector(), 0);
    ASSERT_EQ(m_app.GetTimerProvider().GetState(), Tolvark::Time::ITQTimeSource::RUNNING);
    ASSERT_TRUE(WaitForDemoTime(6300)) << "the demo clock stands at " << DemoTime() << " ms";

    // The audio position read just before and just after the demo clock, many times while
    // the sound plays: the demo clock lies between the two, give or take a frame, however
    // long the reads take, and it never runs backwards.
    std::int32_t previous = DemoTime();
    for (int i = 0; i < 40; ++i) {
        const double before = AudioMs();
        const std::int32_t demo = DemoTime();
        const double after = AudioMs();
        EXPECT_GE(demo, before - kFrameMs) << "sample " << i;
        EXPECT_LE(demo, after + kFrameMs) << "sample " << i;
        EXPECT_GE(demo, previous);
        previous = demo;
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
    ExpectCursorSoundAtClock();
}

TEST_F(DemoMusicClock, TheSoundAtThePlayCursorIsTheMusicAtTheClockAfterSeeksAndRefills)
{
    Run(ScriptToken("music", 3) + ScriptToken("OGG Tune", 3) + ScriptToken("createmodifier", 1) +
        ScriptToken("demo-music.ogg", 3) + ScriptToken("FileName", 3) + ScriptToken("setparam", 1) +
        ScriptToken("play", 1));
    ASSERT_TRUE(WaitForDemoTime(300));
    ExpectCursorSoundAtClock();

    // A seek while stopped, then played on for more than the ring's second, so that the
    // streaming thread has refilled all of it.
    Run(ScriptToken("9000", 3) + ScriptToken("st", 1));
    ExpectCursorSoundAtClock();
    Run(ScriptToken("play", 1));
    ASSERT_TRUE(WaitForDemoTime(10400));
    ExpectCursorSoundAtClock();

    // A seek while playing.
    Run(ScriptToken("play", 1) + ScriptToken("17000", 3) + ScriptToken("st", 1));
    ASSERT_TRUE(WaitForDemoTime(17200));
    ExpectCursorSoundAtClock();
}

} // namespace

/*
 * Checks a sound buffer that moves only when told to, so cursor positions and played bytes can be
 * compared exactly without a real clock. A typical test locks part of the ring, writes, unlocks
 * and starts playback, then moves on by frames or by a duration, or renders frames and compares
 * the bytes that come out. Tests build their own buffer, so no state passes between them. Within a
 * test, the cursor left by one step is where the next one starts.
 */
#include "platform/audio/CTQManualSoundBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace Tolvark::Platform;
using namespace std::chrono_literals;

namespace {

// 1000 Hz stereo: 4 bytes a frame, a ring of 4000 bytes.
constexpr std::uint32_t kRate = 1000;
// Bytes by which the write cursor runs ahead of the play cursor while playing; 64 bytes are 16
// stereo frames.
constexpr std::uint32_t kLead = 64;

struct Cursors {
    // Both start at a value that no cursor in a 4000-byte ring can have, so a call that reports
    // success without storing a position is noticed.
    std::uint32_t play = ~0u, write = ~0u;
};

Cursors Read(CTQSoundBuffer& buffer)
{
    Cursors c;
    EXPECT_EQ(buffer.GetCurrentPosition(&c.play, &c.write), TQ_SOUND_OK);
    return c;
}

std::uint32_t Status(CTQSoundBuffer& buffer)
{
    std::uint32_t status = ~0u;
    EXPECT_EQ(buffer.GetStatus(&status), TQ_SOUND_OK);
    return status;
}

// Writes `bytes` bytes at `offset` through a lock, byte i holding value(i).
template <typename F> void Write(CTQSoundBuffer& buffer, std::uint32_t offset, std::uint32_t bytes, F value)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer.Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), TQ_SOUND_OK);
    // Counts straight through both regions, so a value depends on the place in the range and not
    // on where the ring wraps: with n1 = 500, byte 500 is p2[0].
    for (std::uint32_t i = 0; i < n1 + n2; ++i)
        (i < n1 ? static_cast<std::uint8_t*>(p1)[i] : static_cast<std::uint8_t*>(p2)[i - n1]) = value(i);
    ASSERT_EQ(buffer.Unlock(p1, n1, p2, n2), TQ_SOUND_OK);
}

// The ring holds 16-bit sample k at byte 2k, so played samples tell where they came from.
void FillWithIndices(CTQSoundBuffer& buffer)
{
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    // The flag selects the whole ring, so a size of 0 is accepted here although it is refused
    // without the flag. The range cannot wrap and needs no second region.
    ASSERT_EQ(buffer.Lock(0, 0, &p1, &n1, nullptr, nullptr, TQ_LOCK_ENTIRE_BUFFER), TQ_SOUND_OK);
    auto* samples = static_cast<std::int16_t*>(p1);
    // A 4000-byte ring takes 2000 samples, 0 to 1999, which fit in 16 bits. In stereo, frame f
    // holds samples 2f and 2f + 1.
    std::iota(samples, samples + n1 / 2, std::int16_t{0});
    ASSERT_EQ(buffer.Unlock(p1, n1, nullptr, 0), TQ_SOUND_OK);
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

} // namespace

TEST(ManualSoundBuffer, CursorsMoveExactlyByPlayedFramesAndOnlyWhilePlaying)
{
    CTQManualSoundBuffer buffer(kRate, 2, kLead);
    EXPECT_EQ(buffer.GetSize(), 4000u);
    EXPECT_EQ(buffer.GetFormat().blockAlign, 4);
    EXPECT_EQ(buffer.GetFormat().bitsPerSample, 16);
    EXPECT_EQ(Read(buffer).play, 0u);
    EXPECT_EQ(Status(buffer), 0u);

    buffer.AdvanceFrames(50);
    EXPECT_EQ(Read(buffer).play, 0u) << "a stopped buffer does not move";

    ASSERT_EQ(buffer.Play(TQ_PLAY_LOOPING), TQ_SOUND_OK);
    EXPECT_EQ(Status(buffer), TQ_STATUS_PLAYING | TQ_STATUS_LOOPING);
    buffer.AdvanceFrames(100);
    EXPECT_EQ(Read(buffer).play, 400u);
    EXPECT_EQ(Read(buffer).write, 400u + kLead);

    // Fractions of a frame carry over: 1.5 ms twice is 3 frames.
    buffer.AdvanceTime(1500us);
    // At 1000 Hz one call is worth 1.5 frames. If the half were dropped both times, the cursor
    // would stand at 408 and not at 412.
    buffer.AdvanceTime(1500us);
    EXPECT_EQ(Read(buffer).play, 412u);

    ASSERT_EQ(buffer.Stop(), TQ_SOUND_OK);
    EXPECT_EQ(Status(buffer), 0u);
    buffer.AdvanceTime(250ms);
    EXPECT_EQ(Read(buffer).play, 412u);
    EXPECT_EQ(Read(buffer).write, 412u) << "write cursor meets the play cursor when stopped";

    ASSERT_EQ(buffer.Play(TQ_PLAY_LOOPING), TQ_SOUND_OK);
    // 412 + 3988 = 4400, which is 400 after the wrap. Play after Stop therefore resumes at 412 and
    // does not rewind.
    buffer.AdvanceFrames(997); // 3988 bytes: wraps once
    EXPECT_EQ(Read(buffer).play, 400u);
    EXPECT_EQ(Read(buffer).write, 400u + kLead);
}

TEST(ManualSoundBuffer, LockWrapsIntoTwoRegionsThatPlayInOrder)
{
    CTQManualSoundBuffer buffer(kRate, 2);
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer.Lock(3500, 1000, &p1, &n1, &p2, &n2, 0), TQ_SOUND_OK);
    EXPECT_EQ(n1, 500u);
    EXPECT_EQ(n2, 500u);
    // Commits nothing but releases the lock; a second Lock is refused while one is held.
    ASSERT_EQ(buffer.Unlock(p1, 0, p2, 0), TQ_SOUND_OK);

    // Region sizes that end exactly at the ring's end use no second region.
    ASSERT_EQ(buffer.Lock(3000, 1000, &p1, &n1, &p2, &n2, 0), TQ_SOUND_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    ASSERT_EQ(buffer.Unlock(p1, n1, p2, n2), TQ_SOUND_OK);

    // The multiplier is odd, so byte values repeat only after 256 steps, and regions that were
    // swapped or shifted by a few bytes would not match.
    Write(buffer, 3500, 1000, [](std::uint32_t i) { return static_cast<std::uint8_t>(i * 7 + 1); });
    ASSERT_EQ(buffer.SetCurrentPosition(3500), TQ_SOUND_OK);
    ASSERT_EQ(buffer.Play(TQ_PLAY_LOOPING), TQ_SOUND_OK);
    const auto played = buffer.RenderFrames(250);
    for (std::uint32_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], static_cast<std::uint8_t>(i * 7 + 1)) << i;
    EXPECT_EQ(Read(buffer).play, 500u);
}

TEST(ManualSoundBuffer, LockFromWriteCursorAndPartialUnlock)
{
    CTQManualSoundBuffer buffer(kRate, 2, kLead);
    buffer.Play(TQ_PLAY_LOOPING);
    // Ten frames put the play cursor at 40 and the write cursor at 40 + 64 = 104, where the lock
    // below begins.
    buffer.AdvanceFrames(10);

    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer.Lock(0, 8, &p1, &n1, &p2, &n2, TQ_LOCK_FROM_WRITE_CURSOR), TQ_SOUND_OK);
    ASSERT_EQ(n1, 8u);
    std::memset(p1, 0x11, 8);
    // Only the first four bytes are committed; the rest of the lock keeps the old content.
    ASSERT_EQ(buffer.Unlock(p1, 4, p2, 0), TQ_SOUND_OK);

    buffer.Stop();
    // Back to byte 104, the start of the lock, so the two rendered frames are its 8 bytes: four
    // committed ones, then four still zero from the fresh ring.
    buffer.SetCurrentPosition(40 + kLead);
    buffer.Play(TQ_PLAY_LOOPING);
    const auto played = buffer.RenderFrames(2);
    EXPECT_EQ(played, (std::vector<std::uint8_t>{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0}));
}

TEST(ManualSoundBuffer, MisuseOfLockIsRejected)
{
    CTQManualSoundBuffer buffer(kRate, 2);
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    struct Case {
        std::uint32_t offset, bytes;
    } cases[] = {{4000, 4}, {0, 0}, {0, 4001}, {4100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(buffer.Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), TQ_SOUND_INVALID_PARAM)
            << c.offset << "+" << c.bytes;
    // A range that wraps needs somewhere to put the second region.
    EXPECT_EQ(buffer.Lock(3999, 8, &p1, &n1, nullptr, nullptr, 0), TQ_SOUND_INVALID_PARAM);

    EXPECT_EQ(buffer.Unlock(p1, 0, nullptr, 0), TQ_SOUND_INVALID_CALL) << "nothing locked";
    ASSERT_EQ(buffer.Lock(100, 100, &p1, &n1, &p2, &n2, 0), TQ_SOUND_OK);
    EXPECT_EQ(buffer.Lock(300, 100, &p1, &n1, &p2, &n2, 0), TQ_SOUND_INVALID_CALL) << "second lock";
    // A pointer that the lock did not hand out and a size above the locked 100 bytes are both
    // refused. The lock stays held meanwhile, so the correct Unlock after them still succeeds.
    EXPECT_EQ(buffer.Unlock(static_cast<std::uint8_t*>(p1) + 1, 10, nullptr, 0), TQ_SOUND_INVALID_PARAM);
    EXPECT_EQ(buffer.Unlock(p1, 101, nullptr, 0), TQ_SOUND_INVALID_PARAM);
    EXPECT_EQ(buffer.Unlock(p1, 100, nullptr, 0), TQ_SOUND_OK);
}

TEST(ManualSoundBuffer, LoopingWrapsAndOneShotStopsAtTheEnd)
{
    CTQManualSoundBuffer buffer(kRate, 2);
    FillWithIndices(buffer);
    buffer.SetCurrentPosition(3992); // sample 1996, two frames before the end

    buffer.Play(TQ_PLAY_LOOPING);
    // Four frames are 16 bytes: 8 up to the end of the ring and 8 from its start, which leaves the
    // cursor at 8.
    EXPECT_EQ(Samples(buffer.RenderFrames(4)),
              (std::vector<std::int16_t>{1996, 1997, 1998, 1999, 0, 1, 2, 3}));
    EXPECT_EQ(Read(buffer).play, 8u);

    buffer.SetCurrentPosition(3992);
    // Playing again without the looping flag turns the running loop into a one-shot, as the status
    // shows.
    buffer.Play(0);
    EXPECT_EQ(Status(buffer), TQ_STATUS_PLAYING);
    // Past the end a one-shot yields silence for the rest of the request, where the loop gave 0,
    // 1, 2, 3. It then stops and rewinds to 0.
    EXPECT_EQ(Samples(buffer.RenderFrames(4)),
              (std::vector<std::int16_t>{1996, 1997, 1998, 1999, 0, 0, 0, 0}));
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(Read(buffer).play, 0u);
    buffer.AdvanceFrames(10);
    EXPECT_EQ(Read(buffer).play, 0u);
}

TEST(ManualSoundBuffer, SetPositionMovesBothCursorsToWholeFrames)
{
    CTQManualSoundBuffer buffer(kRate, 2, kLead);
    FillWithIndices(buffer);
    EXPECT_EQ(buffer.SetCurrentPosition(4000), TQ_SOUND_INVALID_PARAM);
    buffer.Play(TQ_PLAY_LOOPING);
    buffer.AdvanceFrames(7);
    // 1003 lies inside the frame that starts at 1000, so it is rounded down; starting at 1003
    // itself would split a sample.
    ASSERT_EQ(buffer.SetCurrentPosition(1003), TQ_SOUND_OK);
    EXPECT_EQ(Read(buffer).play, 1000u);
    EXPECT_EQ(Read(buffer).write, 1000u + kLead);
    EXPECT_EQ(Samples(buffer.RenderFrames(1)), (std::vector<std::int16_t>{500, 501}));

    // While stopped the position is kept and playing resumes from it.
    buffer.Stop();
    ASSERT_EQ(buffer.SetCurrentPosition(2000), TQ_SOUND_OK);
    buffer.Play(TQ_PLAY_LOOPING);
    EXPECT_EQ(Samples(buffer.RenderFrames(1)), (std::vector<std::int16_t>{1000, 1001}));
}

TEST(ManualSoundBuffer, VolumeInHundredthsOfDecibel)
{
    CTQManualSoundBuffer buffer(kRate, 1);
    Write(buffer, 0, 4,
          [](std::uint32_t i) { return std::uint8_t{i % 2 == 0 ? std::uint8_t{0x00} : std::uint8_t{0x40}}; });
    std::int32_t volume = 1;
    EXPECT_EQ(buffer.GetVolume(&volume), TQ_SOUND_OK);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(buffer.SetVolume(1), TQ_SOUND_INVALID_PARAM);
    EXPECT_EQ(buffer.SetVolume(-10001), TQ_SOUND_INVALID_PARAM);

    // The gain is 10^(volume / 2000). -602 gives about 0.5, so 0x4000 becomes 0x2000; -2000 gives
    // 0.1, so 16384 becomes 1638, or 0x0666; -10000 leaves less than one step. The tolerance of 8
    // allows for rounding.
    struct Case {
        std::int32_t volume;
        std::int16_t sample;
    } cases[] = {{0, 0x4000}, {-602, 0x2000}, {-2000, 0x0666}, {-10000, 0}};
    buffer.Play(TQ_PLAY_LOOPING);
    for (const auto& c : cases) {
        ASSERT_EQ(buffer.SetVolume(c.volume), TQ_SOUND_OK);
        buffer.GetVolume(&volume);
        EXPECT_EQ(volume, c.volume);
        // Rendering moves the cursor past the two written samples, so each round has to go back to
        // them.
        buffer.SetCurrentPosition(0);
        const auto played = Samples(buffer.RenderFrames(2));
        EXPECT_NEAR(played[0], c.sample, 8) << c.volume;
        EXPECT_NEAR(played[1], c.sample, 8) << c.volume;
    }
}

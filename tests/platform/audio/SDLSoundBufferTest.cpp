/*
 * Runs the SDL-backed buffer against SDL's dummy audio driver, so playback follows real time
 * without needing a sound card. The tests sleep while a device thread moves the play cursor, and
 * therefore check that it moved or stood still, not how far it got. They also cover the fallback
 * when the requested driver cannot be opened and the refusal of a bad format.
 */
#include "platform/audio/CTQSDLSoundBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace Tolvark::Platform;
using namespace std::chrono_literals;

namespace {

std::uint32_t PlayCursor(CTQSoundBuffer& buffer)
{
    std::uint32_t play = ~0u;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, nullptr), TQ_SOUND_OK);
    return play;
}

// Sets an environment variable for the life of a test.
class ScopedEnv {
public:
    // Keeps only the pointer, so the name must outlive the object; a string literal does.
    ScopedEnv(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(m_name); }

private:
    const char* m_name;
};

} // namespace

TEST(SDLSoundBuffer, DummyDriverPlaysInRealTime)
{
    std::string error;
    auto buffer = CTQSDLSoundBuffer::Create(44100, 2, "dummy", &error);
    ASSERT_TRUE(buffer) << error;
    EXPECT_EQ(buffer->GetDriverName(), "dummy");
    EXPECT_EQ(buffer->GetSize(), 176400u);

    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(PlayCursor(*buffer), 0u) << "nothing moves before Play";

    // The device thread reads the ring while we write to it.
    ASSERT_EQ(buffer->Play(TQ_PLAY_LOOPING), TQ_SOUND_OK);
    // Twenty rounds of 20 ms are about 0.4 s, less than the one second the ring holds (44100 x 4 =
    // 176400 bytes), so the cursor is not expected to come round to 0 again. Half the ring is
    // locked each time.
    for (int i = 0; i < 20; ++i) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        ASSERT_EQ(buffer->Lock(0, 88200, &p1, &n1, &p2, &n2, TQ_LOCK_FROM_WRITE_CURSOR), TQ_SOUND_OK);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), TQ_SOUND_OK);
        std::this_thread::sleep_for(20ms);
    }
    const std::uint32_t moved = PlayCursor(*buffer);
    EXPECT_NE(moved, 0u);
    EXPECT_EQ(moved % 4, 0u);

    ASSERT_EQ(buffer->Stop(), TQ_SOUND_OK);
    const std::uint32_t stopped = PlayCursor(*buffer);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(PlayCursor(*buffer), stopped);

    ASSERT_EQ(buffer->SetCurrentPosition(1000), TQ_SOUND_OK);
    EXPECT_EQ(PlayCursor(*buffer), 1000u);
}

TEST(SDLSoundBuffer, FallsBackToTheDummyDriverWhenNoDeviceOpens)
{
    // Has to be set before Create, which opens the device.
    ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    auto buffer = CTQSDLSoundBuffer::Create(22050, 1, {}, &error);
    ASSERT_TRUE(buffer) << error;
    EXPECT_EQ(buffer->GetDriverName(), "dummy");
    EXPECT_EQ(buffer->GetSize(), 44100u);
    EXPECT_EQ(buffer->GetFormat().blockAlign, 2);

    buffer->Play(TQ_PLAY_LOOPING);
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(PlayCursor(*buffer), 0u);
}

TEST(SDLSoundBuffer, UnsupportedFormatIsRefused)
{
    std::string error;
    // Zero channels make no valid frame, so no buffer comes back and the error text says why.
    EXPECT_FALSE(CTQSDLSoundBuffer::Create(44100, 0, "dummy", &error));
    EXPECT_FALSE(error.empty());
}

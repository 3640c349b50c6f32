#pragma once
// A music player on manual sound buffers, shut down after every test.
#include "MusicTestSupport.h"
#include "Sound/CTQMusicPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace pallomir::test {

class MusicPlayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Tolvark::Sound::CTQMusicPlayer& Player() { return Tolvark::Sound::CTQMusicPlayer::Instance(); }
    std::int32_t Time();
    // Plays `frames` sample frames in quarter-second pieces, letting the streaming thread
    // refill after each, and returns what the device received.
    std::vector<std::int16_t> Play(std::uint32_t frames);

    ManualBackend m_backend;
};

} // namespace pallomir::test

#pragma once
// The music player as a time source for the timer provider: forwards every operation to
// the player singleton (or to the player it was given).
#include "Sound/CTQMusicPlayer.h"
#include "Sound/ITQMusicClock.h"

namespace Tolvark::Sound {

class CTQMusicClock : public ITQMusicClock {
public:
    CTQMusicClock() : m_CPlayer(CTQMusicPlayer::Instance()) {}
    explicit CTQMusicClock(CTQMusicPlayer& player) : m_CPlayer(player) {}
    virtual ~CTQMusicClock() = default;

    void GetTime(std::int32_t& out) override { m_CPlayer.GetTime(out); }
    std::int32_t SetTime(const std::int32_t& ms) override { return m_CPlayer.SetTime(ms); }
    bool Start() override { return m_CPlayer.Start(); }
    bool Reset() override { return m_CPlayer.Reset(); }
    bool Stop() override { return m_CPlayer.Stop(); }
    std::int32_t GetState() override { return m_CPlayer.GetState(); }

private:
    CTQMusicPlayer& m_CPlayer;
};

} // namespace Tolvark::Sound

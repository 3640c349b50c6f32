/*
 * Sets up and drives the single shared player for the music tests. The backend has to be installed
 * before Init, and TearDown clears player, backend and stream dispatcher so that nothing reaches
 * the next test.
 */
#include "MusicPlayerFixture.h"

#include "DemoSys/CTQStreamDispatcher.h"

#include <algorithm>

namespace pallomir::test {

using namespace Tolvark;

void MusicPlayerFixture::SetUp()
{
    Sound::MusicSetBackend(m_backend.Make());
    Player().Init(nullptr);
    ASSERT_TRUE(Sound::MusicIsInitialised());
}

void MusicPlayerFixture::TearDown()
{
    if (Player().IsInitialised()) Player().ShutDown();
    Sound::MusicSetBackend({});
    DemoSys::CTQStreamDispatcher::Instance().Reset();
}

std::int32_t MusicPlayerFixture::Time()
{
    // The start value differs from the clamped minimum 0, so a GetTime that wrote nothing would
    // show.
    std::int32_t ms = -1;
    Player().GetTime(ms);
    return ms;
}

std::vector<std::int16_t> MusicPlayerFixture::Play(std::uint32_t frames)
{
    // At 44100 Hz a piece is 11025 frames, so 55132 frames become five full pieces and one of 7.
    const std::uint32_t piece = m_backend.Buffer().GetFormat().samplesPerSec / 4;
    std::vector<std::int16_t> heard;
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, piece);
        const std::vector<std::int16_t> part = AsSamples(m_backend.Buffer().RenderFrames(n));
        heard.insert(heard.end(), part.begin(), part.end());
        m_backend.pacer->Step();
        frames -= n;
    }
    return heard;
}

} // namespace pallomir::test

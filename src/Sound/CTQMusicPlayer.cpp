/*
 * Drives the music functions as a player with a state, and offers itself as the program's time
 * source by registering with the Time module on construction. Load hands the dispatcher's data to
 * the decoder and keeps the stream in m_CStream until the music is released or replaced. Results
 * are kept in m_iLastCode; Init, Load, SetTime, Stop and ShutDown throw on a failure, while Start
 * and Reset merely record what MusicPlay and MusicSetPos return.
 */
#include "Sound/CTQMusicPlayer.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQLog.h"
#include "Sound/TQMulDiv.h"
#include "Sound/TQMusic.h"
#include "Time/TQMusicClock.h"

#include <limits>

namespace Tolvark::Sound {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQMusicPlayer::CTQMusicPlayer()
{
    // Without sound output the player still exists; Start or Load try again and report.
    m_iLastCode = MusicInit(nullptr);
    m_bInitialised = m_iLastCode == TQ_MUSIC_OK || m_iLastCode == TQ_MUSIC_ALREADY_INITIALISED;
    Time::TQSetMusicClock(this);
}

CTQMusicPlayer::~CTQMusicPlayer()
{
    // Another clock may have been set in the meantime, and that one has to stay.
    if (Time::TQGetMusicClock() == this) Time::TQSetMusicClock(nullptr);
    if (!m_bInitialised) return;
    try {
        ShutDown();
    } catch (const CTQException&) {
        // Already on record in the error log.
    }
}

void CTQMusicPlayer::Init(const void* window)
{
    if (m_bInitialised) return;
    m_iLastCode = MusicInit(window);
    if (m_iLastCode != TQ_MUSIC_OK && m_iLastCode != TQ_MUSIC_ALREADY_INITIALISED)
        throw CTQException(CTQString::Format("Init failed: Error 0x%x", m_iLastCode));
    m_bInitialised = true;
}

void CTQMusicPlayer::Load(const char* path)
{
    if (!m_bInitialised) Init(nullptr);
    DemoSys::CTQStreamDispatcher& dispatcher = DemoSys::CTQStreamDispatcher::Instance();
    dispatcher.Open(path);
    m_iLastCode = MusicOpen(dispatcher.GetData(), dispatcher.GetDataLength());
    if (m_iLastCode != TQ_MUSIC_OK) {
        // The decoder let go of the previous music already.
        dispatcher.Close();
        m_CStream.Reset();
        throw CTQException(
            CTQString::Format("Init failed: Error 0x%x file: '%s'", m_iLastCode, path ? path : ""));
    }
    Common::CTQSmartPtr<IO::ITQIStream<char>> stream;
    dispatcher.GetStream(stream);
    m_CStream = stream;
}

void CTQMusicPlayer::ReleaseMusic()
{
    // The decoder is closed before the player gives up its reference to the stream.
    MusicClose();
    m_CStream.Reset();
}

void CTQMusicPlayer::ShutDown()
{
    // A start whose play failed left nothing to stop.
    if (m_iState == STATE_PLAYING && MusicIsPlaying()) Stop();
    if (m_iState == STATE_PLAYING) m_iState = STATE_STOPPED;
    m_iLastCode = MusicShutDown();
    m_CStream.Reset();
    if (m_iLastCode != TQ_MUSIC_OK)
        throw CTQException(CTQString::Format("ShutDown failed: Error 0x%x", m_iLastCode));
    m_bInitialised = false;
}

void CTQMusicPlayer::GetTime(std::int32_t& out)
{
    const Platform::TQWaveFormat format = MusicGetFormat();
    const std::int64_t perSecond = static_cast<std::int64_t>(format.channels) * format.samplesPerSec;
    // The position counts samples of all channels, so 88200 of them at 44100 Hz stereo are 1000
    // ms.
    const std::int64_t ms = perSecond > 0 ? TQMulDiv(MusicGetPosition(), 1000, perSecond) : 0;
    // Capped, because the 64-bit value can exceed what out holds.
    out = static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CTQMusicPlayer::SetTime(const std::int32_t& ms)
{
    // A player that was given a time no longer counts as reset.
    if (m_iState == STATE_RESET) m_iState = STATE_STOPPED;
    m_iLastCode = MusicSetPos(ms);
    if (m_iLastCode != TQ_MUSIC_OK)
        throw CTQException(CTQString::Format("SetPos failed: Error 0x%x", m_iLastCode));
    return m_iState == STATE_PLAYING ? 0 : m_iState - 1;
}

bool CTQMusicPlayer::Start()
{
    if (!m_bInitialised) Init(nullptr);
    m_iLastCode = MusicPlay();
    // Set whatever MusicPlay returned, so the state alone does not prove that sound is running;
    // ShutDown therefore asks MusicIsPlaying as well.
    m_iState = STATE_PLAYING;
    return true;
}

bool CTQMusicPlayer::Stop()
{
    if (m_iState == STATE_PLAYING) {
        m_iLastCode = MusicStop();
        if (m_iLastCode != TQ_MUSIC_OK)
            throw CTQException(CTQString::Format("Stop failed: Error 0x%x", m_iLastCode));
    }
    m_iState = STATE_STOPPED;
    return true;
}

bool CTQMusicPlayer::Reset()
{
    Stop();
    m_iLastCode = MusicSetPos(0);
    m_iState = STATE_RESET;
    return true;
}

void CTQMusicPlayer::SetVolume(std::int32_t hundredthsOfDecibel)
{
    if (MusicIsInitialised()) m_iLastCode = MusicSetVolume(hundredthsOfDecibel);
}

Platform::TQWaveFormat CTQMusicPlayer::GetWaveFormat() const
{
    return MusicGetFormat();
}

void CTQMusicPlayer::Fill(std::int16_t* dst, std::int32_t n)
{
    MusicFill(dst, n);
}

void CTQMusicPlayer::BeginCapture()
{
    MusicBeginCapture();
}

void CTQMusicPlayer::EndCapture()
{
    MusicEndCapture();
}

bool CTQMusicPlayer::IsCapturing() const
{
    return MusicIsCapturing();
}

std::int32_t CTQMusicPlayer::PullSamples(std::int16_t* dst, std::int32_t frames)
{
    if (!dst || frames <= 0) return 0;
    // MusicFill counts samples, not frames: 100 stereo frames are 200 samples.
    MusicFill(dst, frames * MusicGetFormat().channels);
    return frames;
}

std::int32_t CTQMusicPlayer::CaptureFrameLength(std::int64_t frame, std::int32_t rate, std::int32_t fps)
{
    if (fps <= 0 || frame < 0) return 0;
    // The difference of two rounded-down totals, so the lengths add up without drift where a fixed
    // length would lose the fraction. At 44100 Hz and 24 pictures a second, frame 0 gets 1837 - 0
    // = 1837 samples and frame 1 gets 3675 - 1837 = 1838.
    return static_cast<std::int32_t>((frame + 1) * rate / fps - frame * rate / fps);
}

} // namespace Tolvark::Sound

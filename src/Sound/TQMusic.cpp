/*
 * Plain functions in front of the one CTQMusicModule. Each fetches the instance through Get,
 * forwards its arguments and hands back the module's result unchanged. This layer keeps no state,
 * takes no lock and checks no order of calls, so a call made before MusicInit reaches the module
 * just the same.
 */
#include "Sound/TQMusic.h"

#include "Sound/CTQMusicModule.h"

namespace Tolvark::Sound {

using Platform::CTQSoundBuffer;
using Platform::TQWaveFormat;

void MusicSetBackend(TQMusicBackend backend)
{
    // The backend came in by value, so it can be moved on without another copy of the factory and
    // the pacer pointer.
    CTQMusicModule::Get().SetBackend(std::move(backend));
}
std::int32_t MusicInit(const void*)
{
    return CTQMusicModule::Get().Init();
}
std::int32_t MusicShutDown()
{
    return CTQMusicModule::Get().ShutDown();
}
std::int32_t MusicOpen(const char* data, std::int32_t length)
{
    // Only the pointer is passed on; no copy of the data is made at this level.
    return CTQMusicModule::Get().Open(data, length);
}
std::int32_t MusicClose()
{
    return CTQMusicModule::Get().Close();
}
std::int32_t MusicPlay()
{
    return CTQMusicModule::Get().Play();
}
std::int32_t MusicStop()
{
    return CTQMusicModule::Get().Stop();
}
std::int32_t MusicSetPos(std::int32_t ms)
{
    return CTQMusicModule::Get().SetPos(ms);
}
std::int64_t MusicGetPosition()
{
    return CTQMusicModule::Get().GetPosition();
}
std::int32_t MusicSetVolume(std::int32_t hundredthsOfDecibel)
{
    return CTQMusicModule::Get().SetVolume(hundredthsOfDecibel);
}
void MusicFill(std::int16_t* dst, std::int32_t n)
{
    CTQMusicModule::Get().Fill(dst, n);
}
TQWaveFormat MusicGetFormat()
{
    return CTQMusicModule::Get().GetFormat();
}
CTQSoundBuffer* MusicGetBuffer()
{
    return CTQMusicModule::Get().GetBuffer();
}
bool MusicIsInitialised()
{
    return CTQMusicModule::Get().IsInitialised();
}
bool MusicIsPlaying()
{
    return CTQMusicModule::Get().IsPlaying();
}
void MusicBeginCapture()
{
    CTQMusicModule::Get().BeginCapture();
}
void MusicEndCapture()
{
    CTQMusicModule::Get().EndCapture();
}
bool MusicIsCapturing()
{
    return CTQMusicModule::Get().IsCapturing();
}

} // namespace Tolvark::Sound

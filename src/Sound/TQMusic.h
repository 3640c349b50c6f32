#pragma once
// The low-level music module: one process-wide state behind plain functions that return
// status codes (0 = success). It owns the looping one-second sound buffer, the decoder,
// the streaming thread and the mutex "KLONG_Mutex" that guards them.
#include "Sound/ITQStreamPacer.h"
#include "platform/audio/CTQSoundBuffer.h"

#include <cstdint>
#include <memory>

namespace Tolvark::Sound {

enum TQMusicCode : std::int32_t {
    TQ_MUSIC_OK = 0,
    TQ_MUSIC_NOT_INITIALISED = 1,
    TQ_MUSIC_ALREADY_PLAYING = 2,
    TQ_MUSIC_CURSOR_UNREADABLE = 3,
    TQ_MUSIC_ALREADY_INITIALISED = 4,
    TQ_MUSIC_NOT_PLAYING = 5,
    TQ_MUSIC_FAILED = -1,
};

// Where the sound goes and what paces the streaming thread. Empty members mean an SDL
// audio device and the wall clock. Takes effect at the next MusicInit or buffer rebuild.
struct TQMusicBackend {
    Platform::TQSoundBufferFactory bufferFactory;
    std::shared_ptr<ITQStreamPacer> pacer;
};
void MusicSetBackend(TQMusicBackend backend);

// `window` is accepted for the callers' sake; sound output here is not tied to a window.
std::int32_t MusicInit(const void* window);
std::int32_t MusicShutDown();
// `data` must stay alive until the next MusicOpen, MusicClose or MusicShutDown.
std::int32_t MusicOpen(const char* data, std::int32_t length);
// Closes the decoder; the buffer plays silence and the clock goes on.
std::int32_t MusicClose();
std::int32_t MusicPlay();
std::int32_t MusicStop();
std::int32_t MusicSetPos(std::int32_t ms);
// Samples (16-bit values of all channels) played; 0 before the start.
std::int64_t MusicGetPosition();
std::int32_t MusicSetVolume(std::int32_t hundredthsOfDecibel);
// n 16-bit values from the current fill function (decoded music or silence).
void MusicFill(std::int16_t* dst, std::int32_t n);

// The buffer's format: 16-bit PCM of the current stream (44100 Hz stereo before any).
Platform::TQWaveFormat MusicGetFormat();
// The current sound buffer (null when not initialised); valid until the next rebuild.
Platform::CTQSoundBuffer* MusicGetBuffer();
bool MusicIsInitialised();
bool MusicIsPlaying();

// Recording: the decoder belongs to MusicFill alone, which continues from wherever the last
// call stopped; MusicSetPos only moves the clock and the streaming thread writes silence.
// Starting it puts the decoder at the first sample of the music.
void MusicBeginCapture();
void MusicEndCapture();
bool MusicIsCapturing();

} // namespace Tolvark::Sound

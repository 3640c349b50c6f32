#pragma once
// The state behind the music module's functions (TQMusic.h). Every member that the
// streaming thread shares is guarded by the named mutex; the playing and quit flags are
// read once a period without it.
#include "Sound/CTQNamedEvent.h"
#include "Sound/CTQNamedMutex.h"
#include "Sound/CTQVorbisDecoder.h"
#include "Sound/TQMusic.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace Tolvark::Sound {

class CTQMusicModule {
public:
    static CTQMusicModule& Get();
    ~CTQMusicModule();

    void SetBackend(TQMusicBackend backend);
    std::int32_t Init();
    std::int32_t ShutDown();
    std::int32_t Open(const char* data, std::int32_t length);
    std::int32_t Close();
    std::int32_t Play();
    std::int32_t Stop();
    std::int32_t SetPos(std::int32_t ms);
    std::int64_t GetPosition();
    std::int32_t SetVolume(std::int32_t volume);
    void Fill(std::int16_t* dst, std::int32_t n);
    Platform::TQWaveFormat GetFormat();
    Platform::CTQSoundBuffer* GetBuffer();
    bool IsInitialised() const { return m_bInitialised; }
    bool IsPlaying() const { return m_bPlaying; }
    void BeginCapture();
    void EndCapture();
    bool IsCapturing();

private:
    enum class FillKind { Silence, Decode };
    using Lock = std::lock_guard<CTQNamedMutex>;

    CTQMusicModule() = default;

    // All below run under the mutex.
    bool CreateBuffer(std::uint32_t rate, std::uint16_t channels);
    bool RebuildBuffer(std::uint32_t rate, std::uint16_t channels);
    // Closes the decoder and forgets what it had left over: silence until the next music.
    void DropMusic();
    std::int64_t PositionLocked();
    std::int32_t PositionMs();
    std::int32_t SetPosLocked(std::int32_t ms);
    void SeekDecoder(std::int64_t frame);
    void Prefill(std::uint32_t offset);
    void FillBytes(std::uint8_t* dst, std::size_t bytes);
    void DecodeFill(std::uint8_t* dst, std::size_t bytes);
    void Refill();

    void StreamLoop();
    std::uint32_t BufferBytes() const { return m_format.avgBytesPerSec; }

    TQMusicBackend m_backend;
    std::shared_ptr<ITQStreamPacer> m_pacer;
    std::shared_ptr<CTQNamedMutex> m_mutex;
    std::shared_ptr<CTQNamedEvent> m_event;
    std::unique_ptr<Platform::CTQSoundBuffer> m_buffer;
    Platform::TQWaveFormat m_format = Platform::TQMakePCMFormat(44100, 2);
    std::uint32_t m_uWrite = 0; // W: offset up to which the ring was refilled
    std::int64_t m_iBase = 0;   // S: samples played before offset W
    bool m_bFresh = true;       // the ring holds nothing decoded for the clock's position

    FillKind m_fill = FillKind::Silence;
    CTQVorbisDecoder m_decoder;
    std::array<char, 4096> m_block{};
    std::size_t m_uCarryOffset = 0;
    std::size_t m_uCarryCount = 0;
    std::int64_t m_iLeadIn = 0; // bytes of silence before the music (a negative position)
    bool m_bCapture = false;
    std::vector<std::uint8_t> m_scratch;

    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bQuit{false};
    std::thread m_thread;
};

} // namespace Tolvark::Sound

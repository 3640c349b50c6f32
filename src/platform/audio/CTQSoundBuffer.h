#pragma once
// A looping ring of 16-bit PCM, one second long, that an output device plays from. The
// music streamer writes ahead of the play cursor through Lock/Unlock and reads the play
// cursor as the demo clock, so the cursor semantics matter more than the sound itself:
// - the play cursor is the byte offset being heard; the write cursor is the first byte the
//   device has not taken yet (writing between the two changes nothing that is heard);
// - Lock hands out one region, or two when the range wraps past the end of the ring;
// - a stopped buffer keeps its cursors, Play resumes from them.
// Every operation is safe against the device thread that consumes the ring.
#include "platform/audio/TQWaveFormat.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tolvark::Platform {

enum TQSoundResult : std::int32_t {
    TQ_SOUND_OK = 0,
    TQ_SOUND_INVALID_PARAM = -1,
    TQ_SOUND_INVALID_CALL = -2,
};

// Lock flags.
constexpr std::uint32_t TQ_LOCK_FROM_WRITE_CURSOR = 0x1;
constexpr std::uint32_t TQ_LOCK_ENTIRE_BUFFER = 0x2;
// Play flags.
constexpr std::uint32_t TQ_PLAY_LOOPING = 0x1;
// Status bits.
constexpr std::uint32_t TQ_STATUS_PLAYING = 0x1;
constexpr std::uint32_t TQ_STATUS_LOOPING = 0x4;
// Volume in hundredths of a decibel.
constexpr std::int32_t TQ_VOLUME_MAX = 0;
constexpr std::int32_t TQ_VOLUME_MIN = -10000;

class CTQSoundBuffer {
public:
    virtual ~CTQSoundBuffer();
    CTQSoundBuffer(const CTQSoundBuffer&) = delete;
    CTQSoundBuffer& operator=(const CTQSoundBuffer&) = delete;

    const TQWaveFormat& GetFormat() const { return m_format; }
    // One second of sound: bytes per second of the format.
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_ring.size()); }

    // Hands out `bytes` bytes from `offset` (or from the write cursor, or the whole ring) as
    // one or two regions holding the current content. Only one lock may be open at a time;
    // the content goes back into the ring at Unlock, so a half-written lock is harmless.
    std::int32_t Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                      void** region2, std::uint32_t* bytes2, std::uint32_t flags);
    // Stores the first bytes1 and bytes2 bytes of the locked regions; the pointers must be
    // the ones Lock gave.
    std::int32_t Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);

    // Either pointer may be null.
    std::int32_t GetCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    // Moves both cursors to `offset` (rounded down to a whole sample frame).
    std::int32_t SetCurrentPosition(std::uint32_t offset);
    // Without TQ_PLAY_LOOPING the buffer stops when it reaches its end, cursors at 0.
    std::int32_t Play(std::uint32_t flags);
    std::int32_t Stop();
    std::int32_t SetVolume(std::int32_t hundredthsOfDecibel);
    std::int32_t GetVolume(std::int32_t* hundredthsOfDecibel);
    std::int32_t GetStatus(std::uint32_t* status);

protected:
    using Clock = std::chrono::steady_clock;

    CTQSoundBuffer(std::uint32_t rate, std::uint16_t channels);

    // The device takes its next `bytes` bytes (whole sample frames) at the write cursor,
    // scaled by the volume; silence while stopped.
    void Render(std::uint8_t* out, std::uint32_t bytes);

    // Bytes of the last rendered piece that are not heard yet; called under the lock.
    virtual std::uint32_t PendingBytes(std::uint32_t lastPieceBytes, Clock::time_point lastPieceTime) const;
    // How far a playing device's write cursor runs ahead of what it has taken.
    virtual std::uint32_t WriteLead() const { return 0; }

private:
    std::uint32_t PlayCursor() const;
    std::uint32_t WriteCursor() const;
    void CopyOut(std::uint8_t* out, std::uint32_t from, std::uint32_t bytes) const;

    struct LockState {
        bool open = false;
        std::uint32_t offset1 = 0, bytes1 = 0, bytes2 = 0;
    };

    TQWaveFormat m_format;
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_ring;
    std::vector<std::uint8_t> m_staging;
    LockState m_lock;
    std::uint32_t m_uReadPos = 0;
    std::uint32_t m_uPieceBytes = 0;
    Clock::time_point m_tPiece;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    std::int32_t m_iVolume = TQ_VOLUME_MAX;
    float m_fGain = 1.0f;
};

// Makes a buffer for a rate and channel count (16-bit PCM); null when no device opens.
using TQSoundBufferFactory =
    std::function<std::unique_ptr<CTQSoundBuffer>(std::uint32_t rate, std::uint16_t channels)>;

} // namespace Tolvark::Platform

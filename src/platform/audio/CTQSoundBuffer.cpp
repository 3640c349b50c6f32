/*
 * Holds the sound in a ring that a writer fills and an output device drains, with one mutex
 * guarding the ring, cursors and play state. Writers get a staging copy from Lock, and Unlock puts
 * the finished bytes into the ring. Render takes bytes at the read position, advances it and notes
 * the size and time of the piece taken. The play cursor is then worked out backwards from the read
 * position, less whatever the device reports as not yet heard.
 */
#include "platform/audio/CTQSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tolvark::Platform {

// The staging copy is as long as the ring, so one offset fits both. The initialisers rely on the
// declaration order: format, ring, staging.
CTQSoundBuffer::CTQSoundBuffer(std::uint32_t rate, std::uint16_t channels)
    : m_format(TQMakePCMFormat(rate, channels)), m_ring(m_format.avgBytesPerSec), m_staging(m_ring.size())
{
}

CTQSoundBuffer::~CTQSoundBuffer() = default;

// The base treats a piece as heard the moment it is taken, so the play cursor equals the read
// position unless a device overrides this.
std::uint32_t CTQSoundBuffer::PendingBytes(std::uint32_t, Clock::time_point) const
{
    return 0;
}

// The caller must hold the mutex. In a ring of 176400 bytes with 4-byte frames, read position 1000
// and 4098 bytes pending give 4096 aligned and a cursor of 173304; adding the size first keeps the
// unsigned subtraction from wrapping.
std::uint32_t CTQSoundBuffer::PlayCursor() const
{
    if (!m_bPlaying) return m_uReadPos;
    const std::uint32_t pending = std::min(PendingBytes(m_uPieceBytes, m_tPiece), m_uPieceBytes);
    const std::uint32_t aligned = pending - pending % m_format.blockAlign;
    return (m_uReadPos + GetSize() - aligned) % GetSize();
}

std::uint32_t CTQSoundBuffer::WriteCursor() const
{
    if (!m_bPlaying) return m_uReadPos;
    const std::uint32_t lead = WriteLead() % GetSize();
    return (m_uReadPos + lead - lead % m_format.blockAlign) % GetSize();
}

std::int32_t CTQSoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1,
                                  std::uint32_t* bytes1, void** region2, std::uint32_t* bytes2,
                                  std::uint32_t flags)
{
    if (!region1 || !bytes1) return TQ_SOUND_INVALID_PARAM;
    std::lock_guard guard(m_mutex);
    if (m_lock.open) return TQ_SOUND_INVALID_CALL;
    if (flags & TQ_LOCK_ENTIRE_BUFFER) bytes = GetSize();
    // Read under the mutex already held, so the device cannot move the cursor before the region is
    // copied.
    if (flags & TQ_LOCK_FROM_WRITE_CURSOR) offset = WriteCursor();
    if (offset >= GetSize() || bytes == 0 || bytes > GetSize()) return TQ_SOUND_INVALID_PARAM;
    // With a ring of 176400 bytes, offset 176000 and 1000 bytes give a first region of 400 and a
    // second of 600 at the ring's start.
    const std::uint32_t first = std::min(bytes, GetSize() - offset);
    const std::uint32_t second = bytes - first;
    if (second > 0 && (!region2 || !bytes2)) return TQ_SOUND_INVALID_PARAM;

    std::memcpy(m_staging.data() + offset, m_ring.data() + offset, first);
    std::memcpy(m_staging.data(), m_ring.data(), second);
    m_lock = {true, offset, first, second};
    *region1 = m_staging.data() + offset;
    *bytes1 = first;
    if (region2) *region2 = second > 0 ? m_staging.data() : nullptr;
    if (bytes2) *bytes2 = second;
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2)
{
    std::lock_guard guard(m_mutex);
    if (!m_lock.open) return TQ_SOUND_INVALID_CALL;
    const bool firstOk = region1 == m_staging.data() + m_lock.offset1 && bytes1 <= m_lock.bytes1;
    const bool secondOk = bytes2 == 0 || (region2 == m_staging.data() && bytes2 <= m_lock.bytes2);
    // A rejected Unlock leaves the lock open, so the caller can try again with the right regions.
    if (!firstOk || !secondOk) return TQ_SOUND_INVALID_PARAM;
    std::memcpy(m_ring.data() + m_lock.offset1, m_staging.data() + m_lock.offset1, bytes1);
    std::memcpy(m_ring.data(), m_staging.data(), bytes2);
    m_lock = {};
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    std::lock_guard guard(m_mutex);
    if (play) *play = PlayCursor();
    if (write) *write = WriteCursor();
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::SetCurrentPosition(std::uint32_t offset)
{
    std::lock_guard guard(m_mutex);
    if (offset >= GetSize()) return TQ_SOUND_INVALID_PARAM;
    m_uReadPos = offset - offset % m_format.blockAlign;
    // With no piece outstanding the pending bytes clamp to 0, and the play cursor lands on the new
    // position at once.
    m_uPieceBytes = 0;
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::Play(std::uint32_t flags)
{
    std::lock_guard guard(m_mutex);
    // Play on a buffer that is already playing keeps the last piece, so the play cursor does not
    // jump; only the looping flag changes.
    if (!m_bPlaying) m_uPieceBytes = 0;
    m_bPlaying = true;
    m_bLooping = (flags & TQ_PLAY_LOOPING) != 0;
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::Stop()
{
    std::lock_guard guard(m_mutex);
    // What the device took but has not played yet is played again after the next Play.
    m_uReadPos = PlayCursor();
    // Cleared only after PlayCursor has run, since it needs both the piece size and the playing
    // flag.
    m_uPieceBytes = 0;
    m_bPlaying = false;
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::SetVolume(std::int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel > TQ_VOLUME_MAX || hundredthsOfDecibel < TQ_VOLUME_MIN)
        return TQ_SOUND_INVALID_PARAM;
    std::lock_guard guard(m_mutex);
    m_iVolume = hundredthsOfDecibel;
    // An amplitude ratio is 10^(dB/20), hence 2000 for hundredths: -600 gives about 0.5. The
    // minimum becomes true silence instead of 0.00001.
    m_fGain = hundredthsOfDecibel == TQ_VOLUME_MIN
                  ? 0.0f
                  : static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::GetVolume(std::int32_t* hundredthsOfDecibel)
{
    if (!hundredthsOfDecibel) return TQ_SOUND_INVALID_PARAM;
    std::lock_guard guard(m_mutex);
    *hundredthsOfDecibel = m_iVolume;
    return TQ_SOUND_OK;
}

std::int32_t CTQSoundBuffer::GetStatus(std::uint32_t* status)
{
    if (!status) return TQ_SOUND_INVALID_PARAM;
    std::lock_guard guard(m_mutex);
    *status = m_bPlaying ? (TQ_STATUS_PLAYING | (m_bLooping ? TQ_STATUS_LOOPING : 0)) : 0;
    return TQ_SOUND_OK;
}

void CTQSoundBuffer::CopyOut(std::uint8_t* out, std::uint32_t from, std::uint32_t bytes) const
{
    if (m_fGain == 1.0f) {
        std::memcpy(out, m_ring.data() + from, bytes);
        return;
    }
    // The gain never exceeds 1, so a scaled sample still fits 16 bits.
    for (std::uint32_t i = 0; i + 1 < bytes; i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, m_ring.data() + from + i, 2);
        const auto scaled = static_cast<std::int16_t>(std::lround(sample * m_fGain));
        std::memcpy(out + i, &scaled, 2);
    }
}

void CTQSoundBuffer::Render(std::uint8_t* out, std::uint32_t bytes)
{
    std::lock_guard guard(m_mutex);
    std::uint32_t done = 0;
    if (m_bPlaying) {
        m_tPiece = Clock::now();
        while (done < bytes && m_bPlaying) {
            const std::uint32_t n = std::min(bytes - done, GetSize() - m_uReadPos);
            CopyOut(out + done, m_uReadPos, n);
            done += n;
            m_uReadPos += n;
            if (m_uReadPos == GetSize()) {
                m_uReadPos = 0;
                // A buffer that does not loop ends here, which also ends the while loop and leaves
                // the rest of the output to the silence below.
                m_bPlaying = m_bLooping;
            }
        }
        // After the end no piece is kept, so both cursors read 0.
        m_uPieceBytes = m_bPlaying ? done : 0;
    }
    std::memset(out + done, 0, bytes - done);
}

} // namespace Tolvark::Platform

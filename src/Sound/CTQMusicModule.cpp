/*
 * Streams decoded music through a looping sound buffer of one second and derives the music clock
 * from its play cursor. A seek fills the whole ring from the new position; the streaming thread
 * then keeps replacing the bytes already heard with the next ones from the decoder. m_uWrite and
 * m_iBase belong together: the position is m_iBase plus the samples between m_uWrite and the play
 * cursor. Init creates the mutex that the other calls lock, which is why they test m_bInitialised
 * first. While recording, the decoder serves Fill and the thread writes silence to the ring.
 */
#include "Sound/CTQMusicModule.h"

#include "Sound/CTQWallClockPacer.h"
#include "Sound/TQMulDiv.h"
#include "platform/audio/CTQSDLSoundBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Tolvark::Sound {

using namespace Platform;

namespace {

constexpr const char* kMutexName = "KLONG_Mutex";
constexpr const char* kEventName = "KLONG_player_event";
constexpr std::uint32_t kStartRate = 44100;
constexpr std::uint16_t kStartChannels = 2;
// A stream that only yields errors would otherwise keep a refill busy for ever.
constexpr int kMaxDecodeErrors = 64;

std::unique_ptr<CTQSoundBuffer> MakeDeviceBuffer(std::uint32_t rate, std::uint16_t channels)
{
    std::string error;
    std::unique_ptr<CTQSoundBuffer> buffer = CTQSDLSoundBuffer::Create(rate, channels, {}, &error);
    if (!buffer) std::fprintf(stderr, "Sound output failed: %s\n", error.c_str());
    return buffer;
}

} // namespace

CTQMusicModule& CTQMusicModule::Get()
{
    static CTQMusicModule module;
    return module;
}

CTQMusicModule::~CTQMusicModule()
{
    // ShutDown also joins the streaming thread; destroying m_thread while it is still joinable
    // would end the process.
    if (m_bInitialised) ShutDown();
}

void CTQMusicModule::SetBackend(TQMusicBackend backend)
{
    // A new pacer counts from the next Init, while a new buffer factory is used as soon as
    // CreateBuffer runs again, which an Open with another format can cause.
    m_backend = std::move(backend);
}

std::int32_t CTQMusicModule::Init()
{
    if (m_bInitialised) return TQ_MUSIC_ALREADY_INITIALISED;
    m_mutex = CTQNamedMutex::Create(kMutexName);
    m_event = CTQNamedEvent::Create(kEventName, true, true);
    m_pacer = m_backend.pacer ? m_backend.pacer : std::make_shared<CTQWallClockPacer>();
    m_pacer->Rearm();
    m_bQuit = false;
    m_bPlaying = false;
    m_fill = FillKind::Silence;
    m_bCapture = false;
    {
        Lock lock(*m_mutex);
        if (!CreateBuffer(kStartRate, kStartChannels)) {
            m_mutex.reset();
            m_event.reset();
            m_pacer.reset();
            return TQ_MUSIC_FAILED;
        }
    }
    m_bInitialised = true;
    return TQ_MUSIC_OK;
}

std::int32_t CTQMusicModule::ShutDown()
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    // Set before Wake, so that the thread finds it when it returns from Wait.
    m_bQuit = true;
    m_pacer->Wake();
    {
        Lock lock(*m_mutex);
        m_bPlaying = false;
        if (m_buffer) m_buffer->Stop();
    }
    // Joined outside the lock: the thread takes the mutex on its way out, so waiting here with it
    // held would never end. The mutex and the pacer are given up only after this, as the thread
    // uses both.
    if (m_thread.joinable()) m_thread.join();
    {
        Lock lock(*m_mutex);
        DropMusic();
        m_bCapture = false;
        m_buffer.reset();
    }
    m_mutex.reset();
    m_event.reset();
    m_pacer.reset();
    m_bQuit = false;
    m_bInitialised = false;
    return TQ_MUSIC_OK;
}

bool CTQMusicModule::CreateBuffer(std::uint32_t rate, std::uint16_t channels)
{
    m_buffer.reset();
    m_buffer =
        m_backend.bufferFactory ? m_backend.bufferFactory(rate, channels) : MakeDeviceBuffer(rate, channels);
    if (!m_buffer) return false;
    m_format = m_buffer->GetFormat();
    m_uWrite = 0;
    // One ring below zero, so that PositionLocked gives 0 for every cursor in the new ring: at
    // 44100 Hz, 16-bit stereo the base is -88200 samples and the distance stays below 88200.
    m_iBase = -static_cast<std::int64_t>(BufferBytes() / 2);
    m_bFresh = true;
    return true;
}

std::int32_t CTQMusicModule::Open(const char* data, std::int32_t length)
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    DropMusic();
    if (!data || length <= 0 || m_decoder.Open(data, static_cast<std::size_t>(length)) != 0) {
        std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
        return TQ_MUSIC_FAILED;
    }
    m_decoder.WriteInfo(stderr);

    // Read before RebuildBuffer, since CreateBuffer resets the base and the write offset that the
    // position is worked out from.
    const std::int32_t clockMs = PositionMs();
    const auto rate = static_cast<std::uint32_t>(m_decoder.GetRate());
    const auto channels = static_cast<std::uint16_t>(m_decoder.GetChannels());
    if (rate != m_format.samplesPerSec || channels != m_format.channels) {
        if (!RebuildBuffer(rate, channels)) return TQ_MUSIC_FAILED;
        // The clock keeps its time across the new buffer.
        if (m_bCapture) m_iBase = TQMulDiv(clockMs, rate, 1000) * channels;
    }
    m_fill = FillKind::Decode;
    // The new music starts where the clock stands, so sound and pictures stay together;
    // while recording the decoder stays at the start for the recorder.
    return m_bCapture ? TQ_MUSIC_OK : SetPosLocked(clockMs);
}

void CTQMusicModule::DropMusic()
{
    m_decoder.Close();
    m_fill = FillKind::Silence;
    m_uCarryCount = 0;
    m_iLeadIn = 0;
}

bool CTQMusicModule::RebuildBuffer(std::uint32_t rate, std::uint16_t channels)
{
    const std::uint32_t oldRate = m_format.samplesPerSec;
    const std::uint16_t oldChannels = m_format.channels;
    if (!CreateBuffer(rate, channels)) {
        // Without the music, but with a clock: a buffer of the old kind again.
        m_decoder.Close();
        CreateBuffer(oldRate, oldChannels);
        if (m_buffer && m_bPlaying) m_buffer->Play(TQ_PLAY_LOOPING);
        return false;
    }
    if (m_bPlaying) m_buffer->Play(TQ_PLAY_LOOPING);
    return true;
}

std::int32_t CTQMusicModule::Close()
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    DropMusic();
    return TQ_MUSIC_OK;
}

std::int32_t CTQMusicModule::Play()
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    if (m_bPlaying) return TQ_MUSIC_ALREADY_PLAYING;
    if (!m_buffer) return TQ_MUSIC_FAILED;
    // Nothing decoded for the clock's position yet (a new buffer, or after recording):
    // fill a second ahead from there.
    if (m_bFresh) SetPosLocked(PositionMs());
    // One thread serves from the first Play to ShutDown: Stop leaves it waiting, and the next Play
    // finds it joinable.
    if (!m_thread.joinable()) {
        try {
            // The thread's first look at the shared state waits for this lock.
            m_thread = std::thread([this] { StreamLoop(); });
        } catch (const std::system_error&) {
            return TQ_MUSIC_FAILED;
        }
    }
    m_bPlaying = true;
    m_buffer->Play(TQ_PLAY_LOOPING);
    return TQ_MUSIC_OK;
}

std::int32_t CTQMusicModule::Stop()
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    if (!m_bPlaying) return TQ_MUSIC_NOT_PLAYING;
    m_bPlaying = false;
    if (m_buffer) m_buffer->Stop();
    return TQ_MUSIC_OK;
}

std::int32_t CTQMusicModule::SetPos(std::int32_t ms)
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    return SetPosLocked(ms);
}

std::int32_t CTQMusicModule::SetPosLocked(std::int32_t ms)
{
    std::uint32_t play = 0, write = 0;
    if (!m_buffer || m_buffer->GetCurrentPosition(&play, &write) != TQ_SOUND_OK)
        return TQ_MUSIC_CURSOR_UNREADABLE;
    // Whole sample frames, so the clock and the decoder agree on the first sample heard.
    const std::int64_t frame = TQMulDiv(ms, m_format.samplesPerSec, 1000);
    // The base counts samples of all channels: 500 ms at 44100 Hz stereo is frame 22050 and base
    // 44100.
    m_iBase = frame * m_format.channels;
    // The play cursor is moved to this same offset below, so the distance is 0 and the clock
    // starts from the base.
    m_uWrite = write;
    // While recording only the clock moves: the decoder stays where the recorder has it, and
    // m_bFresh is not cleared because the ring got no music.
    if (!m_bCapture) {
        SeekDecoder(frame);
        Prefill(write);
        m_bFresh = false;
    }
    m_buffer->SetCurrentPosition(write);
    return TQ_MUSIC_OK;
}

void CTQMusicModule::SeekDecoder(std::int64_t frame)
{
    // Left-over bytes belong to the old position and would be heard before the new one.
    m_uCarryCount = 0;
    m_iLeadIn = 0;
    if (!m_decoder.IsOpen()) {
        m_fill = FillKind::Silence;
        return;
    }
    if (frame < 0) {
        // The clock stands before the music: 22050 frames below zero, at 4 bytes a frame, give
        // 88200 bytes of silence, and decoding then begins at frame 0.
        m_iLeadIn = -frame * m_format.blockAlign;
        frame = 0;
    }
    // Past the end there is nothing to decode; the clock runs on over silence.
    m_fill = m_decoder.SeekFrame(frame) == 0 ? FillKind::Decode : FillKind::Silence;
}

void CTQMusicModule::Prefill(std::uint32_t offset)
{
    // The whole ring from the new play position: every byte the device plays next is the
    // music from the clock's position on.
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    if (m_buffer->Lock(offset, BufferBytes(), &first, &firstBytes, &second, &secondBytes, 0) != TQ_SOUND_OK)
        return;
    // The lock wraps at the end of the ring, so the first part runs from offset to the end and the
    // second from the ring's start. They are filled in this order because each FillBytes call
    // takes up the music where the last one ended.
    FillBytes(static_cast<std::uint8_t*>(first), firstBytes);
    if (second) FillBytes(static_cast<std::uint8_t*>(second), secondBytes);
    m_buffer->Unlock(first, firstBytes, second, secondBytes);
}

std::int64_t CTQMusicModule::GetPosition()
{
    if (!m_bInitialised) return 0;
    Lock lock(*m_mutex);
    return PositionLocked();
}

std::int64_t CTQMusicModule::PositionLocked()
{
    std::uint32_t play = 0;
    if (!m_buffer) return 0;
    if (m_buffer->GetCurrentPosition(&play, nullptr) != TQ_SOUND_OK) return TQ_MUSIC_CURSOR_UNREADABLE;
    // The cursor may have wrapped past the end: in a ring of 176400 bytes with m_uWrite at 170000
    // and play at 5000, the distance is 5000 + 176400 - 170000 = 11400 bytes, or 5700 samples.
    const std::uint32_t distance = play >= m_uWrite ? play - m_uWrite : play + BufferBytes() - m_uWrite;
    return std::max<std::int64_t>(0, m_iBase + distance / 2);
}

std::int32_t CTQMusicModule::PositionMs()
{
    const std::int64_t perSecond = static_cast<std::int64_t>(m_format.samplesPerSec) * m_format.channels;
    return static_cast<std::int32_t>(TQMulDiv(PositionLocked(), 1000, perSecond));
}

std::int32_t CTQMusicModule::SetVolume(std::int32_t volume)
{
    if (!m_bInitialised) return TQ_MUSIC_NOT_INITIALISED;
    Lock lock(*m_mutex);
    return m_buffer && m_buffer->SetVolume(volume) == TQ_SOUND_OK ? TQ_MUSIC_OK : TQ_MUSIC_FAILED;
}

void CTQMusicModule::Fill(std::int16_t* dst, std::int32_t n)
{
    if (!dst || n <= 0) return;
    if (!m_bInitialised) {
        std::memset(dst, 0, static_cast<std::size_t>(n) * 2);
        return;
    }
    Lock lock(*m_mutex);
    FillBytes(reinterpret_cast<std::uint8_t*>(dst), static_cast<std::size_t>(n) * 2);
}

void CTQMusicModule::FillBytes(std::uint8_t* dst, std::size_t bytes)
{
    if (m_fill == FillKind::Decode)
        DecodeFill(dst, bytes);
    else
        std::memset(dst, 0, bytes);
}

void CTQMusicModule::DecodeFill(std::uint8_t* dst, std::size_t bytes)
{
    // What the last block held beyond the last request comes first; a request smaller than
    // it leaves the rest for the next one.
    std::size_t done = std::min(m_uCarryCount, bytes);
    std::memcpy(dst, m_block.data() + m_uCarryOffset, done);
    m_uCarryOffset += done;
    m_uCarryCount -= done;

    // A lead-in longer than the request is used up over several calls: with 88200 bytes left and
    // 50000 wanted, this one writes 50000 and leaves 38200.
    const std::size_t silence =
        std::min(static_cast<std::size_t>(std::max<std::int64_t>(m_iLeadIn, 0)), bytes - done);
    std::memset(dst + done, 0, silence);
    done += silence;
    m_iLeadIn -= static_cast<std::int64_t>(silence);

    int errors = 0;
    while (done < bytes) {
        const long got = m_decoder.Read(m_block.data(), static_cast<int>(m_block.size()));
        // The end of the music and a long run of errors both switch later requests to silence too,
        // until a seek or Open chooses decoding again. The rest of this request is zeroed, so dst
        // is always written in full.
        if (got == 0 || errors >= kMaxDecodeErrors) {
            m_fill = FillKind::Silence;
            std::memset(dst + done, 0, bytes - done);
            return;
        }
        if (got < 0) {
            std::fprintf(stderr, "Error in the stream: ret=0x%x\n", static_cast<unsigned>(got));
            ++errors;
            continue;
        }
        errors = 0;
        const std::size_t take = std::min(static_cast<std::size_t>(got), bytes - done);
        std::memcpy(dst + done, m_block.data(), take);
        done += take;
        // Only the last block can have a rest. If Read gives 4096 bytes and 1000 are wanted,
        // offset 1000 and count 3096 are kept; a next request for 1000 is met from them and leaves
        // offset 2000 and count 2096.
        m_uCarryOffset = take;
        m_uCarryCount = static_cast<std::size_t>(got) - take;
    }
}

void CTQMusicModule::Refill()
{
    Lock lock(*m_mutex);
    std::uint32_t play = 0;
    if (!m_buffer || m_buffer->GetCurrentPosition(&play, nullptr) != TQ_SOUND_OK) return;
    // The bytes from m_uWrite to the play cursor were heard since the last refill, so they can be
    // replaced and come round one lap later. Refills must be less than a lap apart, as a full lap
    // looks the same as no movement.
    const std::uint32_t n = play >= m_uWrite ? play - m_uWrite : play + BufferBytes() - m_uWrite;
    if (n == 0) return;
    m_scratch.resize(BufferBytes());
    // While recording the decoder belongs to the recorder.
    if (m_bCapture)
        std::memset(m_scratch.data(), 0, n);
    else
        FillBytes(m_scratch.data(), n);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    if (m_buffer->Lock(m_uWrite, n, &first, &firstBytes, &second, &secondBytes, 0) == TQ_SOUND_OK) {
        std::memcpy(first, m_scratch.data(), firstBytes);
        if (second) std::memcpy(second, m_scratch.data() + firstBytes, secondBytes);
        m_buffer->Unlock(first, firstBytes, second, secondBytes);
    }
    // Base and offset move together so that the clock does not jump: the position was m_iBase + n
    // / 2 and is now the new m_iBase with distance 0. This holds even if the buffer could not be
    // locked, as the decoder has already moved on by n bytes.
    m_iBase += n / 2;
    m_uWrite = play;
}

void CTQMusicModule::StreamLoop()
{
    {
        Lock lock(*m_mutex);
        m_scratch.assign(BufferBytes(), 0);
    }
    while (!m_bQuit) {
        std::chrono::milliseconds period;
        {
            Lock lock(*m_mutex);
            // The ring lasts one second, so this comes to 1000 / 4 = 250 ms, four refills a lap.
            // Open can change the format, hence the lock.
            period = std::chrono::milliseconds(BufferBytes() / m_format.avgBytesPerSec * 1000 / 4);
        }
        m_pacer->Wait(period);
        if (m_bQuit) break;
        if (!m_bPlaying) continue;
        Refill();
    }
    Lock lock(*m_mutex);
    if (m_buffer) m_buffer->Stop();
    m_scratch.clear();
    m_scratch.shrink_to_fit();
}

TQWaveFormat CTQMusicModule::GetFormat()
{
    // Without Init no thread runs that could share the format, and there is no mutex to lock.
    if (!m_bInitialised) return m_format;
    Lock lock(*m_mutex);
    return m_format;
}

CTQSoundBuffer* CTQMusicModule::GetBuffer()
{
    if (!m_bInitialised) return nullptr;
    Lock lock(*m_mutex);
    // The module still owns the buffer: the pointer goes stale with an Open that changes the
    // format and with ShutDown.
    return m_buffer.get();
}

void CTQMusicModule::BeginCapture()
{
    if (!m_bInitialised) return;
    Lock lock(*m_mutex);
    m_bCapture = true;
    SeekDecoder(0);
}

void CTQMusicModule::EndCapture()
{
    if (!m_bInitialised) return;
    Lock lock(*m_mutex);
    m_bCapture = false;
    // The next play fills the ring from the clock again.
    m_bFresh = true;
}

bool CTQMusicModule::IsCapturing()
{
    if (!m_bInitialised) return false;
    Lock lock(*m_mutex);
    return m_bCapture;
}

} // namespace Tolvark::Sound

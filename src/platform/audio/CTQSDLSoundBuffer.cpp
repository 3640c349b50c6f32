/*
 * Plays sound through an SDL audio device that pulls its bytes from Render in a callback. Create
 * checks the format, then Open starts the audio subsystem, settles on a driver and opens the
 * device, falling back to the dummy driver when that fails. Between callbacks, PendingBytes
 * estimates from the clock how much of the last piece is still unheard.
 */
#include "platform/audio/CTQSDLSoundBuffer.h"

#include <SDL.h>

#include <algorithm>

namespace Tolvark::Platform {

namespace {

constexpr const char* kDummyDriver = "dummy";

// About 25 ms per callback: short enough for a smooth clock, long enough for a busy machine.
Uint16 DevicePieceFrames(std::uint32_t rate)
{
    // Doubling from 256 keeps the size a power of two: at 44100 Hz the limit is 1102, so it stops
    // at 1024 frames, about 23 ms. Rates below 20480 Hz stay at 256.
    Uint16 frames = 256;
    while (frames < 16384 && frames * 2u <= rate / 40)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

bool SwitchDriver(const char* name)
{
    return SDL_AudioInit(name) == 0;
}

bool IsCurrentDriver(const std::string& name)
{
    const char* current = SDL_GetCurrentAudioDriver();
    return current && SDL_strcasecmp(current, name.c_str()) == 0;
}

} // namespace

CTQSDLSoundBuffer::CTQSDLSoundBuffer(Key, std::uint32_t rate, std::uint16_t channels)
    : CTQSoundBuffer(rate, channels)
{
}

CTQSDLSoundBuffer::~CTQSDLSoundBuffer()
{
    // Closing waits for the device thread, so the ring is never read after this.
    if (m_uDevice != 0) SDL_CloseAudioDevice(m_uDevice);
    if (m_bSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<CTQSDLSoundBuffer> CTQSDLSoundBuffer::Create(std::uint32_t rate, std::uint16_t channels,
                                                             const std::string& driver, std::string* error)
{
    if (rate == 0 || channels == 0 || channels > 8) {
        if (error) *error = "unsupported sound format";
        return nullptr;
    }
    auto buffer = std::make_unique<CTQSDLSoundBuffer>(Key{}, rate, channels);
    if (!buffer->Open(driver, error)) return nullptr;
    return buffer;
}

bool CTQSDLSoundBuffer::Open(const std::string& driver, std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // SDL never picks the dummy driver by itself; ask for it so the clock still runs.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kDummyDriver, SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        // Without the reset, later starts of the audio subsystem would be held to the dummy driver
        // too.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (rc != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
    }
    // Set before any device is opened, so that the destructor gives the subsystem back even when
    // Open fails further on.
    m_bSubsystem = true;
    // If the requested driver won't start, null lets SDL choose one itself.
    if (!driver.empty() && !IsCurrentDriver(driver) && !SwitchDriver(driver.c_str())) SwitchDriver(nullptr);
    // No current driver means that both switches failed, which leaves only the dummy driver below.
    if (SDL_GetCurrentAudioDriver() && OpenDevice()) return true;
    if (SwitchDriver(kDummyDriver) && OpenDevice()) return true;
    if (error) *error = SDL_GetError();
    return false;
}

bool CTQSDLSoundBuffer::OpenDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(GetFormat().samplesPerSec);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(GetFormat().channels);
    wanted.samples = DevicePieceFrames(GetFormat().samplesPerSec);
    wanted.callback = &CTQSDLSoundBuffer::DeviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    m_uDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_uDevice == 0) return false;
    m_driver = SDL_GetCurrentAudioDriver();
    // SDL opens devices paused; callbacks begin to ask for sound only after this call.
    SDL_PauseAudioDevice(m_uDevice, 0);
    return true;
}

void CTQSDLSoundBuffer::DeviceCallback(void* self, std::uint8_t* out, int bytes)
{
    static_cast<CTQSDLSoundBuffer*>(self)->Render(out, static_cast<std::uint32_t>(std::max(bytes, 0)));
}

std::uint32_t CTQSDLSoundBuffer::PendingBytes(std::uint32_t lastPieceBytes,
                                              Clock::time_point lastPieceTime) const
{
    // Assumes the device plays the last piece at the nominal rate from the moment given. At 48000
    // Hz with 4-byte frames, 10 ms after a piece of 4096 bytes, 480 frames or 1920 bytes count as
    // heard and 2176 are pending.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - lastPieceTime);
    const std::int64_t frames =
        elapsed.count() * static_cast<std::int64_t>(GetFormat().samplesPerSec) / 1'000'000'000;
    const std::int64_t heard = frames * GetFormat().blockAlign;
    // A late callback gives 0 here instead of wrapping below zero.
    return heard >= lastPieceBytes ? 0 : lastPieceBytes - static_cast<std::uint32_t>(heard);
}

} // namespace Tolvark::Platform

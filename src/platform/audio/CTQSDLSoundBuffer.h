#pragma once
// A sound buffer played by an SDL audio device. The device's callback takes the ring at the
// write cursor; between callbacks the play cursor is interpolated from the wall clock over
// the piece last taken, so the demo clock moves smoothly instead of in callback steps.
// When no real device opens, SDL's "dummy" driver takes the sound at the same pace, so the
// clock still runs on machines without sound. Changing the driver switches SDL audio for the
// whole process; the player has one music buffer at a time.
#include "platform/audio/CTQSoundBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tolvark::Platform {

class CTQSDLSoundBuffer : public CTQSoundBuffer {
public:
    // `driver` names an SDL audio driver to try first; empty leaves the choice to SDL.
    // Null (with the reason in `error`) only when not even the dummy driver opens.
    static std::unique_ptr<CTQSDLSoundBuffer> Create(std::uint32_t rate, std::uint16_t channels,
                                                     const std::string& driver = {},
                                                     std::string* error = nullptr);
    ~CTQSDLSoundBuffer() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    // Only Create makes buffers; the key keeps the constructor to it.
    CTQSDLSoundBuffer(Key, std::uint32_t rate, std::uint16_t channels);

    // The SDL audio driver the device was opened on, e.g. "pulseaudio" or "dummy".
    const std::string& GetDriverName() const { return m_driver; }

private:
    bool Open(const std::string& driver, std::string* error);
    bool OpenDevice();
    std::uint32_t PendingBytes(std::uint32_t lastPieceBytes, Clock::time_point lastPieceTime) const override;
    static void DeviceCallback(void* self, std::uint8_t* out, int bytes);

    std::uint32_t m_uDevice = 0;
    bool m_bSubsystem = false;
    std::string m_driver;
};

} // namespace Tolvark::Platform

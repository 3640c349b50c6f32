#pragma once
// What the sound tests share: a streaming pacer stepped by hand, sound buffers on a manual
// clock, and the reference decode of a music file straight through libvorbisfile.
#include "Sound/ITQStreamPacer.h"
#include "Sound/TQMusic.h"
#include "platform/audio/CTQManualSoundBuffer.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pallomir::test {

// The streaming thread refills only when the test says so.
class CStepPacer : public Tolvark::Sound::ITQStreamPacer {
public:
    void Wait(std::chrono::milliseconds period) override;
    void Wake() override;
    void Rearm() override;
    // Lets the thread run one refill and returns when it waits again.
    void Step();
    std::chrono::milliseconds LastPeriod();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bWaiting = false;
    bool m_bWoken = false;
    int m_iPermits = 0;
    std::uint64_t m_uArrivals = 0;
    std::chrono::milliseconds m_period{0};
};

// Backends that make manual sound buffers and remember the last one made.
struct ManualBackend {
    std::shared_ptr<CStepPacer> pacer = std::make_shared<CStepPacer>();
    std::shared_ptr<Tolvark::Platform::CTQManualSoundBuffer*> last =
        std::make_shared<Tolvark::Platform::CTQManualSoundBuffer*>(nullptr);
    std::uint32_t writeLead = 0;

    Tolvark::Sound::TQMusicBackend Make();
    Tolvark::Platform::CTQManualSoundBuffer& Buffer() const { return **last; }
};

// A music file of the sound tests.
std::filesystem::path MusicFile(const std::string& name);

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::int64_t totalFrames = 0;
    std::vector<std::int16_t> samples; // interleaved
};
// The whole file as libvorbisfile decodes it from the start.
Decoded DecodeReference(const std::filesystem::path& file);

std::vector<std::int16_t> AsSamples(const std::vector<std::uint8_t>& bytes);
// `count` values of `samples` from `from`, zeros past the end.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::int64_t from,
                                std::size_t count);

} // namespace pallomir::test

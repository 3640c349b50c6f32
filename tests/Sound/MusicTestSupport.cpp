/*
 * Replaces real time and the sound device with parts that a test moves by hand, and supplies the
 * reference samples to compare with. The streaming thread blocks in the pacer's Wait until Step
 * grants a permit, while the manual backend hands out buffers the test can reach. Decoded files,
 * raw bytes and slices all end up as interleaved 16-bit values.
 */
#include "MusicTestSupport.h"

#include <cstring>
#include <stdexcept>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace pallomir::test {

using namespace Tolvark;

void CStepPacer::Wait(std::chrono::milliseconds period)
{
    std::unique_lock lock(m_mutex);
    m_period = period;
    ++m_uArrivals;
    m_bWaiting = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_iPermits > 0 || m_bWoken; });
    // A wake-up is not a permit, so it must not use one up; the unsigned or signed count would
    // otherwise no longer match the steps granted.
    if (!m_bWoken) --m_iPermits;
    m_bWaiting = false;
}

void CStepPacer::Wake()
{
    std::lock_guard guard(m_mutex);
    m_bWoken = true;
    m_cv.notify_all();
}

// Clears the wake-up and any permit left over, so the next thread to arrive blocks until it is
// stepped.
void CStepPacer::Rearm()
{
    std::lock_guard guard(m_mutex);
    m_bWoken = false;
    m_iPermits = 0;
}

void CStepPacer::Step()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bWaiting || m_bWoken; });
    // Step returns only when the thread has come back to Wait, which means its work for this step
    // is done. With 3 arrivals so far, it waits for the fourth. A wake-up also ends the wait,
    // since a stopping thread may not return.
    const std::uint64_t target = m_uArrivals + 1;
    ++m_iPermits;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_uArrivals >= target || m_bWoken; });
}

std::chrono::milliseconds CStepPacer::LastPeriod()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bWaiting || m_bWoken; });
    return m_period;
}

std::filesystem::path MusicFile(const std::string& name)
{
    return std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests" / "Sound" / "data" / name;
}

Sound::TQMusicBackend ManualBackend::Make()
{
    Sound::TQMusicBackend backend;
    backend.pacer = pacer;
    // The factory captures copies, so it does not refer back to this object. The slot only
    // observes the newest buffer; ownership goes to the caller.
    auto slot = last;
    const std::uint32_t lead = writeLead;
    backend.bufferFactory = [slot, lead](std::uint32_t rate, std::uint16_t channels) {
        auto buffer = std::make_unique<Platform::CTQManualSoundBuffer>(rate, channels, lead);
        *slot = buffer.get();
        return std::unique_ptr<Platform::CTQSoundBuffer>(std::move(buffer));
    };
    return backend;
}

Decoded DecodeReference(const std::filesystem::path& file)
{
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) throw std::runtime_error("cannot decode " + file.string());
    Decoded out;
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    out.totalFrames = ov_pcm_total(&vf, -1);
    char block[4096];
    int section = 0;
    long got = 0;
    while ((got = ov_read(&vf, block, sizeof block, 0, 2, 1, &section)) != 0) {
        // A negative result marks a gap or damaged data in the stream; decoding continues after
        // it, and only 0 means the end.
        if (got < 0) continue;
        const std::size_t at = out.samples.size();
        out.samples.resize(at + static_cast<std::size_t>(got) / 2);
        std::memcpy(out.samples.data() + at, block, static_cast<std::size_t>(got));
    }
    ov_clear(&vf);
    return out;
}

std::vector<std::int16_t> AsSamples(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Positions outside the samples read as 0, which models silence before and after the music: from
// -2 with count 4 gives two zeros and the first two samples.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::int64_t from,
                                std::size_t count)
{
    std::vector<std::int16_t> out(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t at = from + static_cast<std::int64_t>(i);
        if (at >= 0 && at < static_cast<std::int64_t>(samples.size()))
            out[i] = samples[static_cast<std::size_t>(at)];
    }
    return out;
}

} // namespace pallomir::test

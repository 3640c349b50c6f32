#pragma once
// The sound a recording pulls, one frame's worth at a time. The music player provides it;
// while recording, nothing else may take sound from the same decoder, so that what is pulled
// is the music without gaps.
#include "platform/audio/TQWaveFormat.h"

#include <cstdint>

namespace quarn {

class ICaptureAudioSource {
public:
    virtual ~ICaptureAudioSource() = default;

    // 16-bit PCM: channels, samples per second and block size. May change between pulls
    // (new music loaded); the recording converts to the sound track's format.
    virtual Tolvark::Platform::TQWaveFormat GetWaveFormat() const = 0;
    // The next `sampleFrames` sample frames (channels values each) into dst, continuing where
    // the last pull ended; silence past the end of the music.
    virtual void Pull(std::int16_t* dst, int sampleFrames) = 0;
};

} // namespace quarn

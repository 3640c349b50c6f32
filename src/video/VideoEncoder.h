#pragma once
// What the engine records its frames and sound through. The order of the virtual operations
// is part of the binary interface and must not change.
#include "platform/audio/TQWaveFormat.h"

namespace quarn {

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    // The size of every frame that follows, in pixels.
    virtual void SetFrameSize(int width, int height) = 0;
    // One frame of width × height pixels, 24-bit blue-green-red, bottom row first, rows not
    // padded.
    virtual void AddVideoFrame(const void* pixels) = 0;
    // The format of the samples AddAudioSamples will get. False when they cannot be
    // recorded; they are then dropped until a usable format is set.
    virtual bool SetAudioFormat(const Tolvark::Platform::TQWaveFormat& format) = 0;
    // The format last set once a sound track exists, otherwise all zeros.
    virtual void GetAudioFormat(Tolvark::Platform::TQWaveFormat* format) = 0;
    // `sampleFrames` sample frames in the format last set.
    virtual void AddAudioSamples(const void* samples, int sampleFrames) = 0;
};

} // namespace quarn

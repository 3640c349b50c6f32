#pragma once
// ffprobe and ffmpeg as independent readers of the recordings.
#include <map>
#include <string>

namespace pallomir::test {

bool HaveFfmpeg();

// key=value of ffprobe for one stream ("v:0", "a:0"), frames counted by decoding.
std::map<std::string, std::string> ProbeStream(const std::string& path, const std::string& stream);

// Every frame as top-row-first bgr24, and the sound as 16-bit little-endian PCM.
std::string DecodeVideo(const std::string& path);
std::string DecodeAudio(const std::string& path);

} // namespace pallomir::test

#define SKIP_WITHOUT_FFMPEG()                                                                                \
    if (!pallomir::test::HaveFfmpeg()) GTEST_SKIP() << "ffprobe/ffmpeg not installed"

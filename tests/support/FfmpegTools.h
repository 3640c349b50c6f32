#pragma once
// ffprobe and ffmpeg as independent readers of the recordings.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace pallomir::test {

// Everything command writes to its standard output.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1 << 16];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline bool HaveFfmpeg()
{
    return std::system("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0;
}

// key=value of ffprobe for one stream ("v:0", "a:0"): frames as the header counts them (nb_frames)
// and as decoding counts them (nb_read_frames), duration in seconds and in time-base units.
inline std::map<std::string, std::string> ProbeStream(const std::string& path, const std::string& stream)
{
    const std::string out =
        RunCommand("ffprobe -v error -count_frames -select_streams " + stream +
                   " -show_entries stream=codec_name,width,height,r_frame_rate,nb_frames,"
                   "nb_read_frames,sample_rate,channels,duration,duration_ts -of default=nw=1 '" +
                   path + "'");
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Every frame as top-row-first bgr24, and the sound as 16-bit little-endian PCM.
inline std::string DecodeVideo(const std::string& path)
{
    return RunCommand("ffmpeg -v error -i '" + path + "' -map 0:v:0 -f rawvideo -pix_fmt bgr24 -");
}

inline std::string DecodeAudio(const std::string& path)
{
    return RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a:0 -f s16le -");
}

} // namespace pallomir::test

#define SKIP_WITHOUT_FFMPEG()                                                                                \
    if (!pallomir::test::HaveFfmpeg()) GTEST_SKIP() << "ffprobe/ffmpeg not installed"

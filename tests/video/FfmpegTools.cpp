/*
 * Runs ffprobe and ffmpeg through the shell and returns what they print: stream properties as a
 * map, decoded pictures and sound as raw bytes.
 */
#include "FfmpegTools.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pallomir::test {

namespace {

// Appends by length, so zero bytes in raw video or sound survive. If the pipe cannot be opened the
// result is empty, and a failing command shows only as missing output.
std::string Run(const std::string& command)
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

} // namespace

bool HaveFfmpeg()
{
    return std::system("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0;
}

// The path stands in single quotes, so it may contain spaces but no single quote. A property that
// ffprobe does not print has no entry in the map, so callers test for the key first.
std::map<std::string, std::string> ProbeStream(const std::string& path, const std::string& stream)
{
    const std::string out = Run("ffprobe -v error -count_frames -select_streams " + stream +
                                " -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,"
                                "sample_rate,channels,duration_ts -of default=nw=1 '" +
                                path + "'");
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

std::string DecodeVideo(const std::string& path)
{
    // Only the first video stream is decoded, and all its frames are held in memory at once.
    return Run("ffmpeg -v error -i '" + path + "' -map 0:v:0 -f rawvideo -pix_fmt bgr24 -");
}

std::string DecodeAudio(const std::string& path)
{
    // No rate or channel count is requested, so the samples keep those of the recording and can be
    // compared byte for byte.
    return Run("ffmpeg -v error -i '" + path + "' -map 0:a:0 -f s16le -");
}

} // namespace pallomir::test

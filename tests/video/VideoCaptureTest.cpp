/*
 * Records generated pictures and sine tones through VideoCapture and checks the files that come
 * out. MakeCapture opens a capture, Record feeds it frames and keeps copies, and the capture pulls
 * its sound from the SineSource, which remembers what it gave. The capture has to be destroyed
 * before its files are read, hence the inner blocks around the recording. The results are then
 * read back with ReadAviContents or with ffprobe and ffmpeg, and compared with the remembered
 * pictures and samples.
 */
#include "video/VideoCapture.h"
#include "AviContents.h"
#include "SineSource.h"
#include "support/FfmpegTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace quarn;
using namespace pallomir::test;

namespace {

// A read-back frame: top row first, 32-bit blue, green, red, alpha, changing every frame.
std::vector<std::uint8_t> ReadBack(int width, int height, int index)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            // Blue grows to the right and green downwards, so a mirrored or upside-down picture
            // differs from the original.
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            // The cast wraps: frame 6 gives 260, stored as 4. A value first repeats after 32
            // frames, more than the 30 whose pictures are compared at most.
            p[2] = static_cast<std::uint8_t>(index * 40 + 20);
            p[3] = 0xFF;
        }
    return pixels;
}

// The same frame as a decoder hands it out: top row first, 24-bit.
std::string AsBgr24(const std::vector<std::uint8_t>& pixels)
{
    std::string out;
    // Takes three bytes of every four and so drops the alpha value.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        out.append(reinterpret_cast<const char*>(&pixels[i]), 3);
    return out;
}

// The bytes come in host order, which matches the little-endian samples of the recording on a
// little-endian host.
std::string AsBytes(const std::vector<std::int16_t>& samples)
{
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// The check here does not end the calling test, so callers must still assert the result before
// they use it.
std::unique_ptr<VideoCapture> MakeCapture(VideoCaptureSettings settings, ICaptureAudioSource* audio)
{
    std::string error;
    auto capture = VideoCapture::Create(settings, audio, &error);
    EXPECT_TRUE(capture) << error;
    return capture;
}

// Records `frames` frames, giving the capture's clock to the caller's check.
std::vector<std::vector<std::uint8_t>> Record(VideoCapture& capture, int width, int height, int frames)
{
    std::vector<std::vector<std::uint8_t>> given;
    for (int i = 0; i < frames; ++i) {
        // Before frame i is captured the clock must stand at the time of frame i; CaptureFrame
        // moves it on.
        EXPECT_EQ(capture.GetTimeMs(), capture.GetClock().TimeMsOf(i));
        given.push_back(ReadBack(width, height, i));
        capture.CaptureFrame(given.back().data(), width, height, width * 4, CapturePixelFormat::BGRA32);
    }
    return given;
}

} // namespace

TEST(VideoCapture, RefusesWhatCannotBeRecorded)
{
    // The message is part of the contract. In "0x48" the x separates width 0 from height 48, and
    // the last row shows that the name already carries its part number when the file is created.
    const struct {
        const char* path;
        const char* compressor;
        int width, height;
        const char* error;
    } cases[] = {
        {"a.avi", "divx", 64, 48, "Unknown video compressor 'divx'"},
        {"a.avi", "", 0, 48, "Invalid capture size 0x48"},
        {"missing/dir/a.avi", "", 64, 48, "Cannot create the video file 'missing/dir/a.01.avi'"},
    };
    for (const auto& c : cases) {
        VideoCaptureSettings settings;
        settings.path = c.path;
        settings.compressor = c.compressor;
        settings.width = c.width;
        settings.height = c.height;
        std::string error;
        EXPECT_EQ(VideoCapture::Create(settings, nullptr, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(VideoCapture, EachFramePullsItsOwnStretchOfMusic)
{
    // 22050 Hz does not divide into 60 frames: stretches of 367 and 368 sample frames add up
    // without loss, and the mono music is recorded as stereo at its own rate.
    SineSource music(22050, 1);
    VideoCaptureSettings settings;
    settings.path = "stretch.avi";
    settings.width = 32;
    settings.height = 24;
    {
        auto capture = MakeCapture(settings, &music);
        ASSERT_TRUE(capture);
        Record(*capture, 32, 24, 61);
        // 61 frames are 1016.67 ms, rounded down.
        EXPECT_EQ(capture->GetTimeMs(), 1016);
    }
    // 61 × 22050 ÷ 60 = 22417.5, rounded down to 22417. The source is mono, so this counts sample
    // frames as well as values.
    EXPECT_EQ(music.pulled.size(), std::size_t(61) * 22050 / 60);
    const AviContents avi = ReadAviContents("stretch.01.avi");
    ASSERT_TRUE(avi.valid);
    const AviStreamContents* audio = avi.Find(FourCC("auds"));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->rate, 22050u);
    // Exact copies on both channels; the last two held back by the resampler.
    const std::string track = audio->Joined();
    // Two channels of two bytes make 4 bytes a frame: (22417 - 2) × 4 = 89660.
    ASSERT_EQ(track.size(), (music.pulled.size() - 2) * 4);
    for (std::size_t i = 0; i + 2 < music.pulled.size(); ++i) {
        std::int16_t lr[2];
        std::memcpy(lr, track.data() + i * 4, 4);
        ASSERT_EQ(lr[0], music.pulled[i]) << i;
        ASSERT_EQ(lr[1], music.pulled[i]) << i;
    }
}

TEST(VideoCapture, SplitPartsKeepPicturesAndSoundTogether)
{
    SineSource music(44100, 2);
    VideoCaptureSettings settings;
    settings.path = "parts.avi";
    settings.width = 64;
    settings.height = 48;
    // A frame brings 64 × 48 × 3 = 9216 bytes of picture and 735 × 4 = 2940 of sound, so the limit
    // is 5 × 12156 = 60780 bytes. The parts checked below hold six, six and two frames.
    settings.limits.splitBytes = 5 * (64 * 48 * 3 + 735 * 4);
    std::vector<std::vector<std::uint8_t>> given;
    {
        auto capture = MakeCapture(settings, &music);
        ASSERT_TRUE(capture);
        given = Record(*capture, 64, 48, 14);
        // Read while the capture still exists, since the encoder belongs to it.
        EXPECT_EQ(capture->GetEncoder().GetPart(), 3);
    }
    std::string sound;
    // Runs on across the parts, so a picture lost or repeated at a split shifts the comparison
    // that follows.
    std::size_t frame = 0;
    for (int part = 1; part <= 3; ++part) {
        const AviContents avi = ReadAviContents(CapturePartPath("parts", part));
        ASSERT_TRUE(avi.valid);
        const AviStreamContents* video = avi.Find(FourCC("vids"));
        const AviStreamContents* audio = avi.Find(FourCC("auds"));
        ASSERT_TRUE(video && audio) << part;
        EXPECT_EQ(video->chunks.size(), part < 3 ? 6u : 2u);
        // The length counts sample frames: 6 × 735 = 4410 in a full part. A part must hold the
        // sound of its own pictures, or the two drift apart when it is played alone.
        EXPECT_EQ(audio->length, video->chunks.size() * 735) << part;
        for (const std::string& chunk : video->chunks) {
            // Stored bottom row first.
            const std::string topDown = AsBgr24(given[frame++]);
            for (int y = 0; y < 48; ++y)
                ASSERT_EQ(chunk.compare(std::size_t(47 - y) * 192, 192, topDown, std::size_t(y) * 192, 192),
                          0);
        }
        sound += audio->Joined();
    }
    EXPECT_EQ(frame, 14u);
    // 44100 Hz stereo passes through unchanged, so the joined parts must hold all samples pulled,
    // with none held back at the end. Comparing inside EXPECT_TRUE keeps a failure from printing
    // the raw bytes.
    EXPECT_TRUE(sound == AsBytes(music.pulled));
}

class VideoCaptureProbe : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoCaptureProbe, FfmpegReadsTheRecordingAsRecorded)
{
    SKIP_WITHOUT_FFMPEG();
    // Copied into a string so that the comparisons with == below compare text, not pointers.
    const std::string compressor = GetParam();
    SineSource music(44100, 2);
    VideoCaptureSettings settings;
    // The compressor is part of the name, so the runs of this test write separate files.
    settings.path = "probe-" + compressor + ".avi";
    settings.compressor = compressor;
    settings.width = 640;
    settings.height = 480;
    constexpr int kFrames = 30;
    std::vector<std::vector<std::uint8_t>> given;
    {
        auto capture = MakeCapture(settings, &music);
        ASSERT_TRUE(capture);
        given = Record(*capture, 640, 480, kFrames);
    }
    const std::string path = "probe-" + compressor + ".01.avi";
    const auto video = ProbeStream(path, "v:0");
    // Uncompressed pictures are reported by ffprobe as "rawvideo"; the other two names are the
    // same on both sides.
    const char* codec = compressor == "none" ? "rawvideo" : compressor.c_str();
    // The key is looked up first because at() throws when ffprobe printed nothing. An empty text
    // then fails the comparison and the test goes on.
    EXPECT_EQ(video.count("codec_name") ? video.at("codec_name") : "", codec);
    EXPECT_EQ(video.count("width") ? video.at("width") : "", "640");
    EXPECT_EQ(video.count("height") ? video.at("height") : "", "480");
    EXPECT_EQ(video.count("r_frame_rate") ? video.at("r_frame_rate") : "", "60/1");
    EXPECT_EQ(video.count("nb_read_frames") ? video.at("nb_read_frames") : "", std::to_string(kFrames));
    const auto audio = ProbeStream(path, "a:0");
    EXPECT_EQ(audio.count("sample_rate") ? audio.at("sample_rate") : "", "44100");
    EXPECT_EQ(audio.count("channels") ? audio.at("channels") : "", "2");
    // The sound is stored as plain PCM whatever the video compressor, so it must match exactly
    // even in the mjpeg run.
    EXPECT_TRUE(DecodeAudio(path) == AsBytes(music.pulled));

    const std::string decoded = DecodeVideo(path);
    const std::size_t frameBytes = 640 * 480 * 3;
    // Has to hold before the substr calls below: 30 frames of 921600 bytes each.
    ASSERT_EQ(decoded.size(), frameBytes * kFrames);
    // The first frame and frame 15 differ in red, 20 against 620 - 512 = 108, so a decoder result
    // that repeats one picture fails.
    for (const int index : {0, kFrames / 2}) {
        const std::string expected = AsBgr24(given[std::size_t(index)]);
        const std::string actual = decoded.substr(std::size_t(index) * frameBytes, frameBytes);
        if (compressor == "mjpeg") {
            // Lossy: close, not equal.
            double error = 0;
            for (std::size_t i = 0; i < frameBytes; ++i)
                error += std::abs(int(std::uint8_t(actual[i])) - int(std::uint8_t(expected[i])));
            // The mean difference per colour byte, on a scale of 0 to 255.
            EXPECT_LT(error / double(frameBytes), 3.0) << "frame " << index;
        } else {
            EXPECT_TRUE(actual == expected) << "frame " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Compressors, VideoCaptureProbe, ::testing::Values("none", "ffv1", "mjpeg"));

TEST(VideoCaptureProbe, FfmpegReadsEverySplitPart)
{
    SKIP_WITHOUT_FFMPEG();
    SineSource music(48000, 2);
    VideoCaptureSettings settings;
    settings.path = "probe-parts";
    settings.width = 64;
    settings.height = 48;
    // At 48000 Hz a frame has 800 sample frames, so the limit is 9 × (9216 + 3200) = 111744 bytes.
    // As with the smaller limit above, a full part holds one frame more than the factor: 10, 10
    // and the remaining 5.
    settings.limits.splitBytes = 9 * (64 * 48 * 3 + 800 * 4);
    {
        auto capture = MakeCapture(settings, &music);
        ASSERT_TRUE(capture);
        Record(*capture, 64, 48, 25);
    }
    const char* frames[] = {"10", "10", "5"};
    for (int part = 1; part <= 3; ++part) {
        const std::string path = CapturePartPath("probe-parts", part);
        const auto video = ProbeStream(path, "v:0");
        const auto audio = ProbeStream(path, "a:0");
        EXPECT_EQ(video.count("nb_read_frames") ? video.at("nb_read_frames") : "", frames[part - 1]) << part;
        EXPECT_EQ(video.count("r_frame_rate") ? video.at("r_frame_rate") : "", "60/1");
        EXPECT_EQ(audio.count("sample_rate") ? audio.at("sample_rate") : "", "48000");
        // A full part decodes to 10 × 800 × 4 = 32000 bytes of sound, the last one to 16000.
        EXPECT_EQ(DecodeAudio(path).size(), std::stoul(frames[part - 1]) * 800 * 4) << part;
    }
    // No further part may be created once the 25 frames are spread over three.
    EXPECT_FALSE(std::filesystem::exists(CapturePartPath("probe-parts", 4)));
}

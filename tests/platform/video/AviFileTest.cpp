/*
 * Records short AVI files through the container writer, then checks them from outside: the ffmpeg
 * helpers report stream properties and decode the data, and one test reads header bytes directly.
 * Pictures and sound are computed from a frame index, so the expected data can be rebuilt rather
 * than stored. Record is the shared path for ordinary captures, while the tests for gaps, refused
 * calls and the size limit drive the file and its streams themselves. A stream needs its format
 * before its data, and nothing can be added once the file is closed.
 */
#include "platform/audio/TQWaveFormat.h"
#include "platform/video/CTQAviCompressedStream.h"
#include "platform/video/CTQAviFile.h"
#include "platform/video/TQVideoCompressors.h"
#include "support/FfmpegTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace Tolvark::Platform;
using pallomir::test::DecodeAudio;
using pallomir::test::DecodeVideo;
using pallomir::test::ProbeStream;
using pallomir::test::ReadFile;
using pallomir::test::RunCommand;

namespace {

constexpr std::uint32_t kAudioRate = 44100;
// The division leaves no remainder, so a fixed block of sound per picture keeps both tracks the
// same length at 60 frames a second.
constexpr std::uint32_t kAudioPerFrame = kAudioRate / 60; // 735 sample frames

// A bottom-up 24-bit frame with smooth gradients that change from frame to frame.
std::string MakeFrame(int width, int height, int index, std::uint32_t stride)
{
    // The loops write only width * 3 bytes of each row, so padding bytes keep this zero. Widening
    // the stride first keeps the product out of 32-bit arithmetic.
    std::string frame(std::size_t{stride} * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row y = 0 comes first in memory and is the bottom of the picture.
            char* p = &frame[std::size_t{stride} * y + std::size_t(x) * 3];
            // Stays below 255 because x is less than width: x = 320 of 640 gives 127.
            p[0] = static_cast<char>(x * 255 / width);
            p[1] = static_cast<char>(y * 255 / height);
            // One value for the whole frame, 20, 60, 100, 140 for indexes 0 to 3, so swapped or
            // repeated frames fail the comparison. It fits a byte up to index 5 (220).
            p[2] = static_cast<char>(index * 40 + 20);
        }
    return frame;
}

// The frame as a decoder hands it out: top row first, rows not padded.
std::string TopDown(const std::string& frame, int width, int height, std::uint32_t stride)
{
    std::string out;
    // Walks from the last stored row to the first and copies only the pixels: with width 30 and
    // stride 92, 90 bytes are taken and 2 dropped.
    for (int y = height - 1; y >= 0; --y)
        out.append(frame, std::size_t{stride} * y, std::size_t(width) * 3);
    return out;
}

// One picture's worth of interleaved 16-bit stereo: 735 * 4 = 2940 bytes holding 1470 values. It
// depends on the index alone, so a test can rebuild what was recorded.
std::string MakeAudio(int frameIndex)
{
    std::string samples(kAudioPerFrame * 4, '\0');
    for (std::uint32_t i = 0; i < kAudioPerFrame * 2; ++i) {
        // The remainder keeps values within -15000 to 14999, inside 16 bits. Index 0 starts
        // -15000, -14963: neighbouring values differ, so swapped channels would show.
        const auto v =
            static_cast<std::int16_t>((frameIndex * 1000 + static_cast<int>(i) * 37) % 30000 - 15000);
        std::memcpy(&samples[i * 2], &v, 2);
    }
    return samples;
}

// Rate over scale gives the frame rate: 600000 / 10000 = 60. The unreduced pair is deliberate
// input for the header check, which expects both numbers back unchanged.
TQAviStreamInfo VideoInfo(int width, int height)
{
    TQAviStreamInfo info;
    info.type = TQ_STREAM_VIDEO;
    info.scale = 10000;
    info.rate = 600000;
    info.suggestedBufferSize = static_cast<std::uint32_t>(width * height * 3);
    info.frame = {0, 0, width, height};
    info.name = "Video";
    return info;
}

// One sample here is a whole sample frame, 2 channels * 2 bytes = 4, so positions and lengths on
// this stream count sample frames, not bytes.
TQAviStreamInfo AudioInfo()
{
    TQAviStreamInfo info;
    info.type = TQ_STREAM_AUDIO;
    info.scale = 1;
    info.rate = kAudioRate;
    info.sampleSize = 4;
    info.name = "Audio";
    return info;
}

// Sets the format straight after creating the stream, so the result can take samples at once. The
// checks are EXPECT because ASSERT works only in functions that return void.
std::shared_ptr<ITQAviStream> AddAudio(CTQAviFile& file)
{
    std::shared_ptr<ITQAviStream> audio;
    EXPECT_EQ(file.CreateStream(AudioInfo(), &audio), TQ_AVI_OK);
    const TQWaveFormat format = TQMakePCMFormat(kAudioRate, 2);
    EXPECT_EQ(audio->SetFormat(&format, sizeof format), TQ_AVI_OK);
    return audio;
}

struct Recording {
    int width, height, frames;
    // 0 stores the frames uncompressed, other values are codec codes.
    std::uint32_t codec;
    // True passes rows of width * 3 bytes, false rows padded to a multiple of four.
    bool tightRows;
    bool audio;
};

// Records like the player's capture does and returns the frames as written.
std::vector<std::string> Record(const std::string& path, const Recording& r)
{
    std::vector<std::string> written;
    // Preset so that the check after Create sees a code that Create itself wrote.
    std::int32_t rc = -100;
    auto file = CTQAviFile::Create(path, &rc);
    EXPECT_EQ(rc, TQ_AVI_OK);
    // An empty result tells the caller that no file could be made.
    if (!file) return written;
    std::shared_ptr<ITQAviStream> video, compressed, audio;
    EXPECT_EQ(file->CreateStream(VideoInfo(r.width, r.height), &video), TQ_AVI_OK);
    // Codec 0 takes this path too, so uncompressed captures also go through the wrapping stream.
    // The format is then set on the wrapper, not on the stream beneath it.
    EXPECT_EQ(TQMakeCompressedStream(video, r.codec, -1, 600000, 10000, &compressed), TQ_AVI_OK);
    const TQBitmapInfoHeader header = TQMakeBitmapHeader(r.width, r.height);
    EXPECT_EQ(compressed->SetFormat(&header, sizeof header), TQ_AVI_OK);
    if (r.audio) audio = AddAudio(*file);
    const std::uint32_t stride =
        r.tightRows ? static_cast<std::uint32_t>(r.width * 3) : TQBitmapStride(r.width, 24);
    for (int i = 0; i < r.frames; ++i) {
        written.push_back(MakeFrame(r.width, r.height, i, stride));
        std::int32_t samples = 0, bytes = 0;
        EXPECT_EQ(compressed->Write(i, 1, written.back().data(),
                                    static_cast<std::uint32_t>(written.back().size()), 0, &samples, &bytes),
                  TQ_AVI_OK);
        EXPECT_EQ(samples, 1);
        // The stored size depends on the codec, so only its being positive can be checked here.
        EXPECT_GT(bytes, 0);
        if (audio) {
            const std::string sound = MakeAudio(i);
            // The current length is the next free position, so this appends: 0, 735, 1470 and so
            // on.
            EXPECT_EQ(audio->Write(audio->GetLength(), kAudioPerFrame, sound.data(),
                                   static_cast<std::uint32_t>(sound.size()), 0, nullptr, nullptr),
                      TQ_AVI_OK);
        }
    }
    // Released in the capture's order: sound, compressed, uncompressed, file.
    audio.reset();
    compressed.reset();
    video.reset();
    // Closed explicitly so that the result can be checked; the late sound test leaves this to the
    // destructor.
    EXPECT_EQ(file->Close(), TQ_AVI_OK);
    return written;
}

// Copies four bytes in host order, which matches RIFF's little-endian fields on a little-endian
// machine. The caller must make sure that at + 4 lies within the data.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace

TEST(AviFile, UncompressedCaptureReadsBackAsWritten)
{
    SKIP_WITHOUT_FFMPEG();
    const Recording r{640, 480, 4, 0, false, true};
    const auto frames = Record("capture.avi", r);
    ASSERT_EQ(frames.size(), 4u);
    // 640 * 3 = 1920 is already a multiple of four, so no padding is involved: 1920 * 480 =
    // 921600.
    EXPECT_EQ(frames[0].size(), 921600u);

    const auto video = ProbeStream("capture.avi", "v:0");
    EXPECT_EQ(video.at("codec_name"), "rawvideo");
    EXPECT_EQ(video.at("width"), "640");
    EXPECT_EQ(video.at("height"), "480");
    EXPECT_EQ(video.at("r_frame_rate"), "60/1");
    // nb_frames comes from the headers and nb_read_frames from actually reading the stream, so
    // together they show that the headers agree with the data.
    EXPECT_EQ(video.at("nb_frames"), "4");
    EXPECT_EQ(video.at("nb_read_frames"), "4");
    const std::string packets =
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 capture.avi");
    EXPECT_EQ(packets, "921600\n921600\n921600\n921600\n");

    const auto audio = ProbeStream("capture.avi", "a:0");
    EXPECT_EQ(audio.at("codec_name"), "pcm_s16le");
    EXPECT_EQ(audio.at("sample_rate"), "44100");
    EXPECT_EQ(audio.at("channels"), "2");
    EXPECT_EQ(audio.at("nb_frames"), std::to_string(4 * kAudioPerFrame)) << "sample frames: 4/60 s";

    const std::string decoded = DecodeVideo("capture.avi");
    ASSERT_EQ(decoded.size(), 4 * 921600u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two frames of raw bytes.
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(decoded.compare(i * 921600, 921600, TopDown(frames[i], 640, 480, 1920)) == 0)
            << "frame " << i;
    std::string sound;
    for (int i = 0; i < 4; ++i)
        sound += MakeAudio(i);
    EXPECT_TRUE(DecodeAudio("capture.avi") == sound);

    // The video stream header carries the rate over the scale as given.
    const std::string bytes = ReadFile("capture.avi");
    // The first match is the video's header, because Record creates that stream before the sound.
    const std::size_t strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // Skips the four-letter id and the four-byte chunk size; the stream type opens the header
    // itself.
    EXPECT_EQ(bytes.compare(strh + 8, 4, "vids"), 0);
    // Within the stream header the scale lies at offset 20 and the rate at 24.
    EXPECT_EQ(U32At(bytes, strh + 8 + 20), 10000u);
    EXPECT_EQ(U32At(bytes, strh + 8 + 24), 600000u);
    // The RIFF size leaves out its own first eight bytes, the id and the size field.
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8) << "RIFF size";
}

TEST(AviFile, RowsAreStoredPaddedWhetherGivenPaddedOrNot)
{
    SKIP_WITHOUT_FFMPEG();
    // 30 pixels make 90-byte rows, stored as 92.
    for (const bool tight : {true, false}) {
        const std::string path = tight ? "tight.avi" : "padded.avi";
        const auto frames = Record(path, {30, 7, 3, 0, tight, false});
        // Must match the stride Record picks for the same flag, or TopDown would cut the rows at
        // the wrong places.
        const std::uint32_t stride = tight ? 90 : 92;
        const std::string decoded = DecodeVideo(path);
        // Decoded rows carry no padding, so both files give 30 * 3 * 7 = 630 bytes a frame,
        // although 92 * 7 = 644 are stored.
        ASSERT_EQ(decoded.size(), 3 * 630u) << path;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_TRUE(decoded.compare(i * 630, 630, TopDown(frames[i], 30, 7, stride)) == 0)
                << path << " " << i;
    }
}

TEST(AviFile, CompressedCodecsInTheSameContainer)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        const char* name;
        const char* codecName;
        double tolerance; // mean absolute difference per byte
    } cases[] = {{"ffv1", "ffv1", 0.0}, {"mjpeg", "mjpeg", 3.0}};
    // FFV1 is lossless and must match byte for byte; MJPEG is lossy, so it may be off by 3 of 255
    // on average.
    for (const auto& c : cases) {
        std::uint32_t code = 0;
        // Has to stop the test: going on with code 0 would record an uncompressed file instead.
        ASSERT_TRUE(TQFindVideoCompressor(c.name, &code));
        const std::string path = std::string(c.name) + ".avi";
        const auto frames = Record(path, {160, 120, 3, code, false, true});
        const auto video = ProbeStream(path, "v:0");
        EXPECT_EQ(video.at("codec_name"), c.codecName);
        EXPECT_EQ(video.at("width"), "160");
        EXPECT_EQ(video.at("height"), "120");
        EXPECT_EQ(video.at("r_frame_rate"), "60/1");
        EXPECT_EQ(video.at("nb_read_frames"), "3");
        EXPECT_EQ(ProbeStream(path, "a:0").at("sample_rate"), "44100");

        const std::string decoded = DecodeVideo(path);
        ASSERT_EQ(decoded.size(), 3 * 57600u) << c.name;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::string expected = TopDown(frames[i], 160, 120, 480);
            double sum = 0;
            // The casts matter where char is signed: 0xFF against 0x00 would otherwise count as a
            // difference of 1 instead of 255.
            for (std::size_t b = 0; b < expected.size(); ++b)
                sum += std::abs(static_cast<std::uint8_t>(decoded[i * 57600 + b]) -
                                static_cast<std::uint8_t>(expected[b]));
            EXPECT_LE(sum / expected.size(), c.tolerance) << c.name << " frame " << i;
        }
    }
}

TEST(AviFile, LateSoundTrackAndSkippedSamplesAreFilled)
{
    SKIP_WITHOUT_FFMPEG();
    {
        auto file = CTQAviFile::Create("late.avi");
        ASSERT_TRUE(file);
        std::shared_ptr<ITQAviStream> video;
        ASSERT_EQ(file->CreateStream(VideoInfo(32, 8), &video), TQ_AVI_OK);
        const TQBitmapInfoHeader header = TQMakeBitmapHeader(32, 8);
        ASSERT_EQ(video->SetFormat(&header, sizeof header), TQ_AVI_OK);
        // 32 pixels make 96-byte rows without padding, and 8 rows make the 768 bytes written
        // below.
        const std::string frame = MakeFrame(32, 8, 0, 96);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(video->Write(i, 1, frame.data(), 768, 0, nullptr, nullptr), TQ_AVI_OK);
        // Frame 3 and 4 are skipped: they become empty chunks.
        ASSERT_EQ(video->Write(5, 1, frame.data(), 768, 0, nullptr, nullptr), TQ_AVI_OK);
        // The length is the last index plus one, so the two skipped frames count.
        EXPECT_EQ(video->GetLength(), 6);

        // The sound starts with frame 3: the samples before it are silence.
        auto audio = AddAudio(*file);
        // This block begins at 7000 - 15000 = -8000, so the edge between silence and sound is
        // unmistakable.
        const std::string sound = MakeAudio(7);
        ASSERT_EQ(audio->Write(3 * kAudioPerFrame, kAudioPerFrame, sound.data(), kAudioPerFrame * 4, 0,
                               nullptr, nullptr),
                  TQ_AVI_OK);
        // The filled silence counts as well: 2205 + 735 = 2940 sample frames.
        EXPECT_EQ(audio->GetLength(), static_cast<std::int32_t>(4 * kAudioPerFrame));
        // The file goes when its last handle does, finished like a closed one.
    }
    EXPECT_EQ(ProbeStream("late.avi", "v:0").at("nb_frames"), "6");
    EXPECT_EQ(DecodeAudio("late.avi"), std::string(3 * kAudioPerFrame * 4, '\0') + MakeAudio(7));
}

TEST(AviFile, WritesThatCannotBeHonouredAreRefused)
{
    std::int32_t rc = 0;
    EXPECT_FALSE(CTQAviFile::Create("no/such/dir/x.avi", &rc));
    EXPECT_EQ(rc, TQ_AVI_FILE_ERROR);

    auto file = CTQAviFile::Create("refused.avi");
    ASSERT_TRUE(file);
    std::shared_ptr<ITQAviStream> video, compressed;
    ASSERT_EQ(file->CreateStream(VideoInfo(4, 2), &video), TQ_AVI_OK);
    // Two rows of 4 * 3 = 12 bytes, with no padding needed.
    const std::string frame(24, 'x');
    EXPECT_EQ(video->Write(0, 1, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_NO_FORMAT);

    EXPECT_EQ(TQMakeCompressedStream(video, TQMakeFourCC('X', 'V', 'I', 'D'), -1, 60, 1, &compressed),
              TQ_AVI_UNSUPPORTED);
    // The wrapper can be made before any format is set; only writing needs one.
    ASSERT_EQ(TQMakeCompressedStream(video, TQ_CODEC_FFV1, -1, 60, 1, &compressed), TQ_AVI_OK);
    TQBitmapInfoHeader header = TQMakeBitmapHeader(4, 2);
    // A refused format must leave the stream without one, which the write after it confirms.
    header.bitCount = 32;
    EXPECT_EQ(compressed->SetFormat(&header, sizeof header), TQ_AVI_UNSUPPORTED);
    EXPECT_EQ(compressed->Write(0, 1, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_NO_FORMAT);

    header = TQMakeBitmapHeader(4, 2);
    ASSERT_EQ(video->SetFormat(&header, sizeof header), TQ_AVI_OK);
    // A video write takes exactly one frame. The refusal must store nothing, since index 0 is
    // written successfully next.
    EXPECT_EQ(video->Write(0, 2, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_INVALID_PARAM)
        << "two frames";
    ASSERT_EQ(video->Write(0, 1, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_OK);
    // Frame 0 is taken, and positions already written cannot be written again.
    EXPECT_EQ(video->Write(0, 1, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_INVALID_PARAM) << "rewrite";
    EXPECT_EQ(video->SetFormat(&header, sizeof header), TQ_AVI_INVALID_PARAM) << "format after data";

    auto audio = AddAudio(*file);
    // Position -1 appends. The byte count has to match the sample count exactly, so 11 is refused
    // and 12 accepted.
    EXPECT_EQ(audio->Write(-1, 3, frame.data(), 11, 0, nullptr, nullptr), TQ_AVI_INVALID_PARAM)
        << "3 x 4 bytes";
    EXPECT_EQ(audio->Write(-1, 3, frame.data(), 12, 0, nullptr, nullptr), TQ_AVI_OK);

    ASSERT_EQ(file->Close(), TQ_AVI_OK);
    // Streams may outlive Close; they then report that the file is not open.
    EXPECT_EQ(video->Write(1, 1, frame.data(), 24, 0, nullptr, nullptr), TQ_AVI_NOT_OPEN);
    std::shared_ptr<ITQAviStream> late;
    EXPECT_EQ(file->CreateStream(AudioInfo(), &late), TQ_AVI_NOT_OPEN);
}

TEST(AviFile, FileStaysValidAtItsSizeLimit)
{
    SKIP_WITHOUT_FFMPEG();
    constexpr std::uint64_t kLimit = 5'000'000;
    std::int32_t written = 0;
    {
        auto file = CTQAviFile::Create("limit.avi", nullptr, kLimit);
        ASSERT_TRUE(file);
        std::shared_ptr<ITQAviStream> video;
        ASSERT_EQ(file->CreateStream(VideoInfo(640, 480), &video), TQ_AVI_OK);
        const TQBitmapInfoHeader header = TQMakeBitmapHeader(640, 480);
        ASSERT_EQ(video->SetFormat(&header, sizeof header), TQ_AVI_OK);
        const std::string frame = MakeFrame(640, 480, 1, 1920);
        std::int32_t rc = TQ_AVI_OK;
        // Ends only on an error code. Five frames take 4608000 bytes and a sixth would need
        // 5529600, above the limit, so five fit.
        while ((rc = video->Write(-1, 1, frame.data(), 921600, 0, nullptr, nullptr)) == TQ_AVI_OK)
            ++written;
        EXPECT_EQ(rc, TQ_AVI_FILE_TOO_LARGE);
        // The refused frame must not be counted.
        EXPECT_EQ(video->GetLength(), written);
        // Closing must still succeed after the refusal, and the finished file, headers included,
        // must stay within the limit.
        EXPECT_EQ(file->Close(), TQ_AVI_OK);
    }
    EXPECT_EQ(written, 5);
    EXPECT_LE(std::filesystem::file_size("limit.avi"), kLimit);
    EXPECT_EQ(ProbeStream("limit.avi", "v:0").at("nb_read_frames"), "5");
}

TEST(AviFile, CompressorNames)
{
    struct Case {
        const char* name;
        bool known;
        std::uint32_t code;
    } cases[] = {{"", true, 0},
                 {"none", true, 0},
                 {"DIB ", true, 0},
                 {"ffv1", true, TQ_CODEC_FFV1},
                 {"FFV1", true, TQ_CODEC_FFV1},
                 {"MJpeg", true, TQ_CODEC_MJPG},
                 {"MJPG", true, TQ_CODEC_MJPG},
                 {"xvid", false, 0}};
    for (const auto& c : cases) {
        // Preset to a value no case expects, so that a 0 for uncompressed names is shown to have
        // been written.
        std::uint32_t code = 0xDEAD;
        EXPECT_EQ(TQFindVideoCompressor(c.name, &code), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
    // The uncompressed choice, code 0, leads the list.
    EXPECT_EQ(TQVideoCompressorList().front().fourCC, 0u);
}

/*
 * Records generated frames and sound with the encoder, then parses the AVI files back and compares
 * headers and payload with what went in. Paths are relative, so the parts, named like full.01.avi,
 * land in the current directory. Where an encoder sits in an inner block, the block must end
 * before the file is read, because destruction completes the last part. The tests go from a single
 * stream through late sound, splitting and failure to changes of size and format in mid-recording.
 */
#include "AviContents.h"
#include "support/TempDir.h"
#include "video/AVIVideoEncoderVFW.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace quarn;
using namespace pallomir::test;
using Tolvark::Platform::TQMakePCMFormat;
using Tolvark::Platform::TQWaveFormat;

namespace {

// Three bytes per pixel, with a pattern shifted by 13 for each index so that swapped or repeated
// frames show up. Rows carry no padding: the widths used here are multiples of four, so width × 3
// already meets the four-byte row alignment of a DIB. Another width would break the byte-for-byte
// comparisons.
std::string Frame(int width, int height, int index)
{
    std::string f(std::size_t(width) * height * 3, '\0');
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<char>(i * 7 + std::size_t(index) * 13);
    return f;
}

// The + 1 keeps the first byte from being zero for the seeds used with leading silence (seed 0
// gives 1, seed 1500 gives 77), so the end of the silence can be found as the first non-zero byte.
std::string Sound(int sampleFrames, int blockAlign, int seed)
{
    std::string s(std::size_t(sampleFrames) * blockAlign, '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(i * 31 + std::size_t(seed) * 5 + 1);
    return s;
}

} // namespace

TEST(AVIVideoEncoder, A640x480RecordingHoldsWholeFramesAtSixtyPerSecond)
{
    std::vector<std::string> frames;
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "full.avi");
        encoder.SetFrameSize(640, 480);
        for (int i = 0; i < 3; ++i) {
            frames.push_back(Frame(640, 480, i));
            encoder.AddVideoFrame(frames.back().data());
        }
        EXPECT_EQ(encoder.GetPartPath(), "full.01.avi");
    }
    const AviContents avi = ReadAviContents("full.01.avi");
    ASSERT_TRUE(avi.valid);
    ASSERT_EQ(avi.streams.size(), 1u);
    const AviStreamContents& video = avi.streams[0];
    EXPECT_EQ(video.type, FourCC("vids"));
    EXPECT_EQ(video.handler, FourCC("DIB "));
    // Rate over scale is the frame rate: 600000 / 10000 = 60.
    EXPECT_EQ(video.rate, 600000u);
    EXPECT_EQ(video.scale, 10000u);
    EXPECT_EQ(video.length, 3u);
    EXPECT_EQ(video.name, "Video");
    EXPECT_EQ(video.Bitmap().width, 640);
    EXPECT_EQ(video.Bitmap().height, 480);
    EXPECT_EQ(video.Bitmap().bitCount, 24);
    EXPECT_EQ(avi.totalFrames, 3u);
    ASSERT_EQ(video.chunks.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // 640 × 480 × 3 bytes, a whole uncompressed frame.
        EXPECT_EQ(video.chunks[i].size(), 921600u);
        EXPECT_TRUE(video.chunks[i] == frames[i]) << i;
    }
    EXPECT_FALSE(std::filesystem::exists("full.02.avi"));
}

TEST(AVIVideoEncoder, LateSoundStartsWithSilenceUpToTheFrames)
{
    // The silence is frames × rate / 60 in sample frames, rounded down: 3 frames at 44100 give
    // 2205, and 5 at 22050 give 1837 from 1837.5.
    const struct {
        int frames;
        std::uint32_t rate;
        std::uint64_t silence;
    } cases[] = {{0, 44100, 0},    {1, 44100, 735},  {3, 44100, 2205},
                 {4, 48000, 3200}, {5, 22050, 1837}, {1500, 44100, 1102500}};
    for (const auto& c : cases) {
        // The case's index in the array gives each case its own file.
        const std::string name = "late" + std::to_string(&c - cases) + ".avi";
        const std::string sound = Sound(1000, 4, c.frames);
        {
            AVIVideoEncoderVFW encoder(60.0f, 0, -1, name);
            encoder.SetFrameSize(8, 6);
            const std::string frame = Frame(8, 6, 0);
            for (int i = 0; i < c.frames; ++i)
                encoder.AddVideoFrame(frame.data());
            // The format is set only after the frames, which is what makes the sound late.
            ASSERT_TRUE(encoder.SetAudioFormat(TQMakePCMFormat(c.rate, 2)));
            encoder.AddAudioSamples(sound.data(), 1000);
        }
        const AviContents avi = ReadAviContents(CapturePartPath(CaptureBaseName(name), 1));
        ASSERT_TRUE(avi.valid);
        const AviStreamContents* audio = avi.Find(FourCC("auds"));
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->rate, c.rate);
        EXPECT_EQ(audio->scale, 1u);
        EXPECT_EQ(audio->sampleSize, 4u);
        EXPECT_EQ(audio->name, "Audio");
        // The length counts sample frames of four bytes (two 16-bit channels), so the byte offsets
        // below multiply by 4: 735 silent ones put the first sound at byte 2940.
        EXPECT_EQ(audio->length, c.silence + 1000) << c.frames << " frames at " << c.rate;
        const std::string all = audio->Joined();
        ASSERT_EQ(all.size(), (c.silence + 1000) * 4);
        EXPECT_EQ(all.find_first_not_of('\0'), c.silence * 4) << "case " << (&c - cases);
        // The sound itself is copied unchanged behind the silence.
        EXPECT_TRUE(all.compare(c.silence * 4, std::string::npos, sound) == 0);
    }
}

TEST(AVIVideoEncoder, SoundTrackIsSixteenBitStereo)
{
    // Whatever the music's layout, the track takes 16-bit stereo at the music's rate.
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "mono.avi");
        encoder.SetFrameSize(8, 6);
        TQWaveFormat out;
        encoder.GetAudioFormat(&out);
        // Until a format has been accepted, the encoder reports a zeroed one.
        EXPECT_EQ(out.formatTag, 0);
        EXPECT_EQ(out.samplesPerSec, 0u);
        // A refused format returns false and does not stop a later one from being accepted.
        EXPECT_FALSE(encoder.SetAudioFormat(TQMakePCMFormat(44100, 2, 24)));
        const TQWaveFormat mono = TQMakePCMFormat(22050, 1);
        ASSERT_TRUE(encoder.SetAudioFormat(mono));
        const std::vector<std::int16_t> samples = {100, -200, 300, -400, 500, -600};
        encoder.AddAudioSamples(samples.data(), 6);
        encoder.GetAudioFormat(&out);
        // The encoder reports the format of the music it was given, mono here, and not the stereo
        // layout of the track.
        EXPECT_EQ(std::memcmp(&out, &mono, sizeof out), 0);
    }
    const AviContents avi = ReadAviContents("mono.01.avi");
    const AviStreamContents* audio = avi.Find(FourCC("auds"));
    ASSERT_NE(audio, nullptr);
    const TQWaveFormat wave = audio->Wave();
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.bitsPerSample, 16);
    EXPECT_EQ(wave.samplesPerSec, 22050u);
    EXPECT_EQ(wave.blockAlign, 4);
    const std::string all = audio->Joined();
    // Each mono sample appears in both channels. Only four of the six arrive: the last two, 500
    // and -600, are held back by the resampler and do not reach the file.
    const std::vector<std::int16_t> expected = {100, 100, -200, -200, 300, 300, -400, -400};
    ASSERT_EQ(all.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(all.data(), expected.data(), all.size()), 0);
}

TEST(AVIVideoEncoder, FullPartContinuesInTheNextWithItsOwnSoundTrack)
{
    // Parts close once more than two frames and their sound have gone in.
    const int frameBytes = 16 * 12 * 3;
    AVIEncoderLimits limits;
    // A frame takes 576 bytes and its sound 2940, so the limit is 2 × 3516 = 7032. Two frames only
    // reach it and the third goes past it, so the fourth opens a new part; seven frames split into
    // 3, 3 and 1.
    limits.splitBytes = 2 * (frameBytes + 735 * 4);
    std::vector<std::string> frames, sounds;
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "split.avi", limits);
        encoder.SetFrameSize(16, 12);
        ASSERT_TRUE(encoder.SetAudioFormat(TQMakePCMFormat(44100, 2)));
        for (int i = 0; i < 7; ++i) {
            frames.push_back(Frame(16, 12, i));
            sounds.push_back(Sound(735, 4, i));
            encoder.AddFrame(frames.back().data(), sounds.back().data(), 735);
        }
        EXPECT_EQ(encoder.GetPart(), 3);
    }
    const std::size_t expectedFrames[] = {3, 3, 1};
    // Runs on across the parts, so a frame lost or repeated at a split shifts every later
    // comparison.
    std::size_t next = 0;
    for (int part = 1; part <= 3; ++part) {
        const AviContents avi = ReadAviContents(CapturePartPath("split", part));
        ASSERT_TRUE(avi.valid) << part;
        const AviStreamContents* video = avi.Find(FourCC("vids"));
        const AviStreamContents* audio = avi.Find(FourCC("auds"));
        ASSERT_NE(video, nullptr);
        ASSERT_NE(audio, nullptr) << part;
        EXPECT_EQ(video->rate, 600000u);
        EXPECT_EQ(video->Bitmap().width, 16);
        ASSERT_EQ(video->chunks.size(), expectedFrames[part - 1]) << part;
        // Each part's sound starts under its first frame.
        std::string sound;
        for (std::size_t i = 0; i < video->chunks.size(); ++i, ++next) {
            EXPECT_TRUE(video->chunks[i] == frames[next]) << "frame " << next;
            sound += sounds[next];
        }
        EXPECT_EQ(audio->length, video->chunks.size() * 735) << part;
        EXPECT_TRUE(audio->Joined() == sound) << part;
    }
    EXPECT_FALSE(std::filesystem::exists("split.04.avi"));
}

TEST(AVIVideoEncoder, FrameAfterTheLimitOpensTheNextPartWithAFreshSoundTrack)
{
    AVIEncoderLimits limits;
    // One byte of data already fills the part, yet only a video frame opens the next one: the
    // sound added after the first frame still goes into part 1.
    limits.splitBytes = 1;
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "next.avi", limits);
        encoder.SetFrameSize(16, 12);
        ASSERT_TRUE(encoder.SetAudioFormat(TQMakePCMFormat(44100, 2)));
        encoder.AddVideoFrame(Frame(16, 12, 0).data());
        encoder.AddAudioSamples(Sound(100, 4, 0).data(), 100);
        encoder.AddVideoFrame(Frame(16, 12, 1).data());
        EXPECT_EQ(encoder.GetPart(), 2);
    }
    const AviContents first = ReadAviContents("next.01.avi");
    const AviContents second = ReadAviContents("next.02.avi");
    ASSERT_TRUE(first.valid && second.valid);
    ASSERT_NE(first.Find(FourCC("auds")), nullptr);
    EXPECT_EQ(first.Find(FourCC("auds"))->length, 735u + 100u); // opened after one frame
    EXPECT_EQ(first.Find(FourCC("vids"))->chunks.size(), 1u);
    ASSERT_NE(second.Find(FourCC("auds")), nullptr);
    // The new part has its sound track from the start, but it stays empty because no sound follows
    // the second frame.
    EXPECT_EQ(second.Find(FourCC("auds"))->length, 0u);
    EXPECT_EQ(second.Find(FourCC("vids"))->chunks.size(), 1u);
}

TEST(AVIVideoEncoder, FailureClosesThePartAndDropsWhatFollows)
{
    // The file may take about three frames; the fourth write fails.
    const int frameBytes = 64 * 48 * 3;
    AVIEncoderLimits limits;
    // With 9216 bytes per frame this comes to 66432 bytes.
    limits.fileBytes = 8192 + 12 + 3 * (frameBytes + 8 + 3 * 735 * 4) + 4096;
    const std::string sound = Sound(735, 4, 1);
    AVIVideoEncoderVFW encoder(60.0f, 0, -1, "fail.avi", limits);
    encoder.SetFrameSize(64, 48);
    ASSERT_TRUE(encoder.SetAudioFormat(TQMakePCMFormat(44100, 2)));
    int written = 0;
    // The bound of 10 ends the loop even if the limit has no effect. The round in which the write
    // fails is counted too.
    for (; written < 10 && encoder.IsOpen(); ++written) {
        encoder.AddAudioSamples(sound.data(), 735);
        encoder.AddVideoFrame(Frame(64, 48, written).data());
    }
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_LT(written, 10);
    // Taken after the failure, so that the calls below can be shown to add nothing. The change of
    // frame size would otherwise start a new part.
    const auto size = std::filesystem::file_size("fail.01.avi");
    for (int i = 0; i < 5; ++i) {
        encoder.AddVideoFrame(Frame(64, 48, 0).data());
        encoder.AddAudioSamples(sound.data(), 735);
        encoder.SetFrameSize(32, 24);
    }
    EXPECT_EQ(std::filesystem::file_size("fail.01.avi"), size);
    EXPECT_FALSE(std::filesystem::exists("fail.02.avi"));
    // What was written before the failure is a complete file.
    const AviContents avi = ReadAviContents("fail.01.avi");
    // The encoder still exists here, so the file must have been completed when the write failed
    // and not by the destructor.
    ASSERT_TRUE(avi.valid);
    const AviStreamContents* video = avi.Find(FourCC("vids"));
    ASSERT_NE(video, nullptr);
    EXPECT_GE(video->chunks.size(), 2u);
    // The frame count in the header must match the chunks really present, without the one that
    // failed.
    EXPECT_EQ(video->length, video->chunks.size());
    EXPECT_NE(ReadFile("Error.log").find("recording stopped"), std::string::npos);
}

TEST(AVIVideoEncoder, UnwritablePlacesAndUnknownCodecsRecordNothing)
{
    AVIVideoEncoderVFW missingDir(60.0f, 0, -1, "no/such/dir/x.avi");
    AVIVideoEncoderVFW badCodec(60.0f, 0x12345678, -1, "codec.avi");
    for (AVIVideoEncoderVFW* encoder : {&missingDir, &badCodec}) {
        EXPECT_FALSE(encoder->IsOpen());
        encoder->SetFrameSize(8, 6);
        encoder->AddVideoFrame(Frame(8, 6, 0).data());
        // A closed encoder still accepts a valid format and ignores the data, so callers need not
        // test IsOpen before each call.
        ASSERT_TRUE(encoder->SetAudioFormat(TQMakePCMFormat(44100, 2)));
        encoder->AddAudioSamples(Sound(10, 4, 0).data(), 10);
    }
    // The encoder must not create missing directories on its own.
    EXPECT_FALSE(std::filesystem::exists("no"));
}

TEST(AVIVideoEncoder, NewFrameSizeStartsANewPart)
{
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "resize.avi");
        encoder.SetFrameSize(8, 6);
        encoder.AddVideoFrame(Frame(8, 6, 0).data());
        // Setting the same size again must not split the recording; both 8 × 6 frames are expected
        // in part 1.
        encoder.SetFrameSize(8, 6);
        encoder.AddVideoFrame(Frame(8, 6, 1).data());
        encoder.SetFrameSize(4, 2);
        encoder.AddVideoFrame(Frame(4, 2, 2).data());
    }
    const AviContents first = ReadAviContents("resize.01.avi");
    const AviContents second = ReadAviContents("resize.02.avi");
    ASSERT_TRUE(first.valid && second.valid);
    EXPECT_EQ(first.streams[0].chunks.size(), 2u);
    EXPECT_EQ(second.streams[0].Bitmap().width, 4);
    ASSERT_EQ(second.streams[0].chunks.size(), 1u);
    EXPECT_EQ(second.streams[0].chunks[0].size(), 4u * 2 * 3);
}

TEST(AVIVideoEncoder, MusicOfAnotherFormatIsConvertedToTheTrackAlreadyOpen)
{
    AVIEncoderLimits limits;
    // A frame with its sound takes 144 + 2940 = 3084 bytes, so two pass the limit of 6000.
    limits.splitBytes = 6000;
    const TQWaveFormat later = TQMakePCMFormat(22050, 1);
    {
        AVIVideoEncoderVFW encoder(60.0f, 0, -1, "change.avi", limits);
        encoder.SetFrameSize(8, 6);
        ASSERT_TRUE(encoder.SetAudioFormat(TQMakePCMFormat(44100, 2)));
        encoder.AddFrame(Frame(8, 6, 0).data(), Sound(735, 4, 0).data(), 735);
        // Only the input format changes. The track stays at 44100 stereo, and part 2 takes over
        // the track's format rather than the music's.
        ASSERT_TRUE(encoder.SetAudioFormat(later));
        TQWaveFormat stored;
        encoder.GetAudioFormat(&stored);
        EXPECT_EQ(stored.samplesPerSec, 22050u);
        // 368 mono samples at 22050 are one frame's sound, 367.5 rounded up, and become about 736
        // at the track's rate.
        for (int i = 1; i < 4; ++i) // the third frame opens part 2
            encoder.AddFrame(Frame(8, 6, i).data(), Sound(368, 2, i).data(), 368);
        EXPECT_EQ(encoder.GetPart(), 2);
    }
    for (const char* path : {"change.01.avi", "change.02.avi"}) {
        const AviContents avi = ReadAviContents(path);
        const AviStreamContents* audio = avi.Find(FourCC("auds"));
        ASSERT_NE(audio, nullptr) << path;
        EXPECT_EQ(audio->rate, 44100u) << path;
        EXPECT_EQ(audio->Wave().samplesPerSec, 44100u) << path;
        EXPECT_EQ(audio->Wave().channels, 2) << path;
        // Two frames' worth of sound in each part, give or take what the resampler holds back.
        EXPECT_NEAR(double(audio->length), 2 * 735.0, 6.0) << path;
    }
}

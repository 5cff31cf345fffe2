// The converter program end to end: generated media converted by the real
// binary from a private program folder, compared with ffmpeg's own decoding.

#include "PelmoraHarness.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>

using convtest::DecodeS16;
using convtest::Exists;
using convtest::Ffmpeg;
using convtest::ParseWav;
using convtest::ProgramFolder;
using convtest::ReadFile;
using convtest::ReadUtf16File;

namespace {

// The paths go into the XML as they are, so they must not contain a quote, an ampersand or a
// less-than sign.
std::string Job(const std::string& src, const std::string& dst) {
    return "<Wave src=\"" + src + "\" dst=\"" + dst + "\"/>";
}

// The "done" value written into the first Wave element, or "" for none.
std::string DoneOf(const ProgramFolder& pf) {
    // done=" is six characters long, so at + 6 is the first character of the value. One character
    // is enough, since the values are 0 and 1.
    std::string text = ReadUtf16File(pf.JobPath());
    size_t at = text.find("done=\"");
    return at == std::string::npos ? "" : text.substr(at + 6, 1);
}

struct Conversion {
    const char* name;
    std::vector<std::string> make;  // ffmpeg arguments that write the output file last
    const char* file;
    int rate;
    int channels;
    // 1 is plain PCM and 0xFFFE the extensible format, expected here for the source with six
    // channels.
    uint16_t formatTag;
    // One bit per speaker: 0x3F has six bits set, for the channels of 5.1. It is 0 where the plain
    // format has no mask to hold.
    uint32_t channelMask;
};

class ConverterConvert : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConverterConvert, MatchesFfmpegDecoding) {
    testsupport::Watchdog dog(120, "conversion");
    const Conversion& c = GetParam();
    ProgramFolder pf;
    const std::string src = pf.Media(c.file), dst = pf.Media("out.wav");
    std::vector<std::string> args = c.make;
    // ffmpeg takes its output file after the options that apply to it, so the path has to be the
    // last argument.
    args.push_back(src);
    ASSERT_TRUE(Ffmpeg(args)) << c.name;

    pf.WriteJob(Job(src, dst));
    ASSERT_EQ(pf.Run(), 0);
    // The exit code is 0 for failed jobs too, so it is the done mark that tells whether the
    // conversion worked.
    EXPECT_EQ(DoneOf(pf), "1");

    const std::string wav = ReadFile(dst);
    const convtest::WavInfo info = ParseWav(wav);
    ASSERT_TRUE(info.valid);
    EXPECT_FALSE(info.rf64);
    EXPECT_EQ(info.formatTag, c.formatTag);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, static_cast<uint32_t>(c.rate));
    // The expected depth is 16 bits whatever the source has, the 24-bit FLAC included.
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.channelMask, c.channelMask);
    // The RIFF size leaves out the 8 bytes of the RIFF tag and of the size field itself.
    EXPECT_EQ(info.riffSize, wav.size() - 8);
    // The data chunk must reach exactly to the end of the file. With 16-bit samples its size is
    // even, so no padding byte follows.
    EXPECT_EQ(info.dataOffset + info.dataSize, wav.size());

    // Samples: what ffmpeg reads back from our file against what ffmpeg
    // decodes from the source.
    const std::vector<int16_t> got = DecodeS16(dst);
    const std::vector<int16_t> want = DecodeS16(src);
    // Two empty lists would compare as equal, so a source that ffmpeg cannot decode has to stop
    // the test here.
    ASSERT_FALSE(want.empty());
    // got counts single 16-bit samples over all channels, two bytes each, and not frames.
    EXPECT_EQ(got.size() * 2, info.dataSize);
    // Same library, same conversion: the samples and the length match
    // exactly (no resampling or dithering is involved).
    ASSERT_EQ(got.size(), want.size()) << "frames: " << got.size() / c.channels << " vs " << want.size() / c.channels;
    // This form of std::mismatch reads as many elements from want as got has, so the lengths must
    // have been found equal first, or it could run past the end of want.
    auto mismatch = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(mismatch.first == got.end()) << "first difference at sample " << (mismatch.first - got.begin());
}

// The rows cover mono, stereo and surround at rates from 8000 to 96000, lossy and lossless codecs,
// and a file whose video stream has to be passed over. The function at the end makes each row's
// name part of the test name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConverterConvert,
    ::testing::Values(
        Conversion{"Mp3Stereo44k",
                   {"-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=44100", "-ac", "2", "-c:a",
                    "libmp3lame"},
                   "a.mp3", 44100, 2, 1, 0},
        Conversion{"Mp3Mono8k",
                   {"-f", "lavfi", "-i", "sine=frequency=300:duration=2:sample_rate=8000", "-c:a", "libmp3lame"},
                   "b.mp3", 8000, 1, 1, 0},
        Conversion{"AacInMp4Stereo48k",
                   {"-f", "lavfi", "-i", "sine=frequency=1000:duration=2:sample_rate=48000", "-ac", "2", "-c:a",
                    "aac"},
                   "c.m4a", 48000, 2, 1, 0},
        Conversion{"VorbisInOggMono22k",
                   {"-f", "lavfi", "-i", "sine=frequency=500:duration=2:sample_rate=22050", "-c:a", "libvorbis"},
                   "d.ogg", 22050, 1, 1, 0},
        Conversion{"FlacStereo96k",
                   {"-f", "lavfi", "-i", "sine=frequency=2000:duration=1.5:sample_rate=96000", "-ac", "2"},
                   "e.flac", 96000, 2, 1, 0},
        Conversion{"Flac24BitSurround",
                   {"-f", "lavfi", "-i", "sine=frequency=700:duration=1.5:sample_rate=48000", "-af",
                    "aformat=channel_layouts=5.1", "-sample_fmt", "s32", "-c:a", "flac"},
                   "f.flac", 48000, 6, 0xFFFE, 0x3F},
        Conversion{"PcmWavMono16k",
                   {"-f", "lavfi", "-i", "sine=frequency=800:duration=1.5:sample_rate=16000", "-c:a", "pcm_s16le"},
                   "g.wav", 16000, 1, 1, 0},
        Conversion{"VideoWithAudioTrack",
                   {"-f", "lavfi", "-i", "testsrc2=duration=2:size=160x120:rate=15", "-f", "lavfi", "-i",
                    "sine=frequency=600:duration=2:sample_rate=32000", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "2"},
                   "h.mp4", 32000, 2, 1, 0}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

}  // namespace

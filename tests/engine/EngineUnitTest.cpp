// Engine parts that need neither an X server nor a sound server: the record
// clock, the audio and video effect chains, the level meter, the volume
// mapping and the lists.
#include "AudioEffectGraph.h"
#include "AudioEffectSettings.h"
#include "EngineShared.h"
#include "ImageScaler.h"
#include "KtCaptureEngine.h"
#include "LevelMeter.h"
#include "MediaProbe.h"
#include "RecordClock.h"
#include "TestPatternCamera.h"
#include "VideoEffectGraph.h"
#include "VideoEffectSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

using namespace kte;
using enginetest::Rms;
using enginetest::ToneFrequency;

namespace {

constexpr int64_t kMs = 1000000;

// The clock runs from 1000 to 11000 ms with pauses at 3000-6000 and 8000-8500, so 2000 + 2000 +
// 2500 = 6500 ms are recorded. Within a pause the recorded time stands still at the value it had
// when the pause began, which is why 8200 ms still gives 4000.
TEST(EngineClock, RecordedTimeLeavesOutPausesAndEndsAtStop) {
    RecordClock c;
    c.Start(1000 * kMs);
    c.Pause(3000 * kMs);
    c.Resume(6000 * kMs);
    c.Pause(8000 * kMs);
    c.Resume(8500 * kMs);
    c.Stop(11000 * kMs);
    struct Case {
        int64_t t, recorded;
        bool kept;
    } cases[] = {
        {500 * kMs, 0, false},          // before the start
        {2000 * kMs, 1000 * kMs, true},
        {4000 * kMs, 2000 * kMs, false},  // inside the first pause
        {6000 * kMs, 2000 * kMs, true},   // the resume instant belongs to the recording
        {8200 * kMs, 4000 * kMs, false},
        {10000 * kMs, 5500 * kMs, true},
        {12000 * kMs, 6500 * kMs, false},  // after the stop
    };
    // RecordedAt and IsRecorded are checked for the same instants because they differ: a time
    // outside the recording still gets a recorded position, clamped to 0 before the start and to
    // 6500 ms after the stop. The streamed value names the failing case in milliseconds.
    for (const auto& k : cases) {
        EXPECT_EQ(c.RecordedAt(k.t), k.recorded) << k.t / kMs;
        EXPECT_EQ(c.IsRecorded(k.t), k.kept) << k.t / kMs;
    }
    // The window is wider than the recording on both sides, so the outer segment ends must come
    // from Start and Stop, not from the arguments.
    auto segs = c.RecordedSegments(0, 20000 * kMs);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0], std::make_pair(1000 * kMs, 3000 * kMs));
    EXPECT_EQ(segs[1], std::make_pair(6000 * kMs, 8000 * kMs));
    EXPECT_EQ(segs[2], std::make_pair(8500 * kMs, 11000 * kMs));
    // An open pause cuts the segments at its start.
    RecordClock open;
    open.Start(0);
    open.Pause(500 * kMs);
    // Here the window does cut: the left end is its own 100 ms, while the right end is the pause
    // at 500 ms instead of 900.
    segs = open.RecordedSegments(100 * kMs, 900 * kMs);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0], std::make_pair(100 * kMs, 500 * kMs));
}

// ---- Audio effects --------------------------------------------------------

constexpr int kRate = 48000;

// Interleaved samples with the same value in the channels of a frame. The amplitude is the peak,
// so the RMS is amp / sqrt(2): a peak of 0.2 measures about 0.141. One second of mono is 48000
// floats.
std::vector<float> Tone(double freq, double amp, double seconds, int channels = 1) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate) * channels);
    for (size_t i = 0; i < s.size() / channels; ++i)
        for (int c = 0; c < channels; ++c) s[i * channels + c] = static_cast<float>(amp * std::sin(2 * M_PI * freq * i / kRate));
    return s;
}

// Runs `in` (mono) through the chain that `settings` describes, in 10 ms blocks.
std::vector<float> RunChain(const AudioEffectSettings& settings, const std::vector<float>& in, int channels = 1) {
    AudioEffectGraph graph(kRate, channels);
    std::vector<float> out;
    // The description is built for the same rate and channel count as the graph. A rejected one is
    // reported with the graph's own error text, but the run goes on.
    EXPECT_TRUE(graph.Configure(settings.FilterDescription(kRate, channels, AudioEffectGraph::HaveRubberband()), out))
        << graph.Error();
    // Counted in floats, 480 frames times the channels, whereas Process is given a number of
    // frames, hence the division below. The std::min keeps a shorter last block from reading past
    // the end of the input.
    const size_t block = kRate / 100 * channels;
    for (size_t i = 0; i < in.size(); i += block)
        graph.Process(in.data() + i, std::min(block, in.size() - i) / channels, out);
    // Filters with latency or an echo tail may still hold samples after the last block; without
    // the flush the output could come out short and the length checks would fail.
    graph.Flush(out);
    return out;
}

// The recorder's chain: indexes 0..6 are amplify, equaliser, dynamic
// amplify, echo, 3D sound, bass boost, pitch.
void RecorderChain(AudioEffectSettings& s) {
    // The order of these calls fixes the indexes that the tests use: type 15 is added fifth and is
    // then addressed as index 4. Inserting or moving an entry would point the setters at other
    // effects. The effects stay off until a test calls SetEnabled, even with the master switch on.
    for (long type : {0L, 6L, 4L, 5L, 15L, 18L, 13L}) s.Add(type);
    s.SetMasterEnabled(true);
}

// The range is half open and counted in floats, not frames. There is no bounds check, so the
// caller has to know that the output reaches `to`.
double RmsOf(const std::vector<float>& v, size_t from, size_t to) { return Rms(v.data() + from, to - from); }

TEST(EngineAudioEffects, EachEffectChangesTheSoundAsDocumented) {
    const std::vector<float> tone1k = Tone(1000, 0.2, 1.0);
    const double base = Rms(tone1k);
    struct Case {
        const char* what;
        std::function<void(AudioEffectSettings&)> set;
        std::vector<float> input;
        std::function<void(const std::vector<float>&)> check;
    };
    // The checks compare ratios of RMS values, taken from windows that skip the start, where
    // filters are still settling: 4800 samples are 0.1 s and 9600 are 0.2 s. The dynamic amplifier
    // needs longer, so its tone lasts 2 s and the second half is measured. A gain of +12 dB is a
    // ratio of about 3.98. The switched-off case asks for exactly equal samples, not just an equal
    // level.
    std::vector<Case> cases = {
        {"amplify 200% doubles the level", [](AudioEffectSettings& s) { s.SetAmplify(0, 20000); s.SetEnabled(0, true); }, tone1k,
         [&](const std::vector<float>& out) { EXPECT_NEAR(RmsOf(out, 4800, 43200) / base, 2.0, 0.1); }},
        {"equaliser +100 at 1 kHz is +12 dB there", [](AudioEffectSettings& s) { s.SetEqualizerBand(1, 4, 100); s.SetEnabled(1, true); },
         tone1k, [&](const std::vector<float>& out) { EXPECT_NEAR(20 * std::log10(RmsOf(out, 9600, 43200) / base), 12.0, 1.5); }},
        {"equaliser band at 16 kHz leaves 1 kHz alone", [](AudioEffectSettings& s) { s.SetEqualizerBand(1, 9, -100); s.SetEnabled(1, true); },
         tone1k, [&](const std::vector<float>& out) { EXPECT_NEAR(RmsOf(out, 9600, 43200) / base, 1.0, 0.08); }},
        {"bass boost lifts 60 Hz", [](AudioEffectSettings& s) { s.SetTrueBass(5, 200, 10000); s.SetEnabled(5, true); },
         Tone(60, 0.02, 1.0), [&](const std::vector<float>& out) { EXPECT_GT(RmsOf(out, 9600, 43200) / (0.02 / std::sqrt(2.0)), 5.0); }},
        {"bass boost leaves 5 kHz alone", [](AudioEffectSettings& s) { s.SetTrueBass(5, 200, 10000); s.SetEnabled(5, true); },
         Tone(5000, 0.02, 1.0),
         [&](const std::vector<float>& out) { EXPECT_NEAR(RmsOf(out, 9600, 43200) / (0.02 / std::sqrt(2.0)), 1.0, 0.15); }},
        {"pitch 2000 is an octave up", [](AudioEffectSettings& s) { s.SetPitch(6, 2000, 8); s.SetEnabled(6, true); }, tone1k,
         [&](const std::vector<float>& out) {
             // Cutting 0.2 s from both ends keeps the shifter's run-in and its flushed tail out of
             // the zero-crossing count, which a few stray crossings would falsify.
             EXPECT_NEAR(ToneFrequency(std::vector<float>(out.begin() + 9600, out.end() - 9600), kRate), 2000, 60);
         }},
        {"pitch 500 is half an octave down", [](AudioEffectSettings& s) { s.SetPitch(6, 500, 32); s.SetEnabled(6, true); }, tone1k,
         [&](const std::vector<float>& out) {
             // Half an octave is a factor of sqrt(2), so about 707 Hz is expected. The tolerance
             // of 25 Hz is narrow enough to tell this from a full octave down, 500 Hz.
             EXPECT_NEAR(ToneFrequency(std::vector<float>(out.begin() + 9600, out.end() - 9600), kRate), 1000 / std::sqrt(2.0), 25);
         }},
        {"dynamic amplify raises a quiet tone", [](AudioEffectSettings& s) { s.SetDynamicAmplify(2, 100, 1000); s.SetEnabled(2, true); },
         Tone(1000, 0.01, 2.0), [&](const std::vector<float>& out) { EXPECT_GT(RmsOf(out, 48000, 96000) / (0.01 / std::sqrt(2.0)), 4.0); }},
        {"switched off: nothing changes", [](AudioEffectSettings& s) { s.SetAmplify(0, 40000); }, tone1k,
         [&](const std::vector<float>& out) { EXPECT_EQ(out, tone1k); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh settings per case, so that an effect enabled by one case cannot colour the next.
        // The whole chain is present, with at most one effect switched on, which also shows that
        // the idle ones pass the sound through.
        AudioEffectSettings s;
        RecorderChain(s);
        c.set(s);
        std::vector<float> out = RunChain(s, c.input);
        // The same length; the pitch shifter keeps back up to ~70 ms of its latency.
        EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(c.input.size()), kRate * 0.1);
        c.check(out);
    }
}

TEST(EngineAudioEffects, EchoAddsDelayedCopiesAndKillMainLeavesOnlyThem) {
    // A 50 ms burst, then silence: echoes at 200 ms and 400 ms, each half as loud as the one before.
    std::vector<float> in(kRate, 0.0f);
    // The burst fills 48000 / 20 = 2400 samples. It is much shorter than the 200 ms delay, so the
    // copies do not overlap and can be measured separately.
    for (int i = 0; i < kRate / 20; ++i) in[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 1000.0 * i / kRate));
    const double burst = RmsOf(in, 0, 2400);
    for (bool killMain : {false, true}) {
        SCOPED_TRACE(killMain ? "kill main" : "with main");
        AudioEffectSettings s;
        RecorderChain(s);
        // 5000 halves the level from one copy to the next, 200 is the delay in milliseconds and
        // the final 2 is the number of copies. The tests below depend on these: 200 ms is sample
        // 9600 and 400 ms is sample 19200.
        s.SetEcho(3, 5000, 200, false, killMain, 2);
        s.SetEnabled(3, true);
        std::vector<float> out = RunChain(s, in);
        // Fatal on purpose, because the windows below index as far as sample 21600 without a
        // check. The output may be one 10 ms block, 480 samples, short.
        ASSERT_GE(out.size(), in.size() - 480);
        EXPECT_NEAR(RmsOf(out, 0, 2400) / burst, killMain ? 0.0 : 1.0, 0.05);
        EXPECT_NEAR(RmsOf(out, 9600, 12000) / burst, 0.5, 0.05);
        EXPECT_NEAR(RmsOf(out, 19200, 21600) / burst, 0.25, 0.04);
        // Samples 4800 to 9000 lie after the burst, which ends at 2400, and before the first copy
        // at 9600. The margins leave room for a little smearing at the edges.
        EXPECT_LT(RmsOf(out, 4800, 9000), 0.005);  // nothing between
    }
}

TEST(EngineAudioEffects, ThreeDSoundWidensStereo) {
    // Left and right differ a little; widening makes the difference larger.
    std::vector<float> in(kRate * 2);
    for (int i = 0; i < kRate; ++i) {
        float v = static_cast<float>(0.2 * std::sin(2 * M_PI * 440.0 * i / kRate));
        in[2 * i] = v;
        // The right channel is the left at 80 %, so the two are in phase and their difference is a
        // fifth of the left. That leaves a small but nonzero side signal for the effect to
        // enlarge; with equal channels there would be nothing to widen.
        in[2 * i + 1] = 0.8f * v;
    }
    AudioEffectSettings s;
        RecorderChain(s);
    s.SetSound3D(4, 1000);
    s.SetEnabled(4, true);
    std::vector<float> out = RunChain(s, in, 2);
    // Adds up the absolute left-right differences over the frames. It is a plain sum, not a mean,
    // so the figures compare fairly only for signals of about the same length.
    auto side = [](const std::vector<float>& v) {
        double sum = 0;
        for (size_t i = 0; i + 1 < v.size(); i += 2) sum += std::fabs(v[i] - v[i + 1]);
        return sum;
    };
    EXPECT_GT(side(out), 2.0 * side(in));
}

// The chain is rebuilt in the middle of the stream, and the exact sample count at the end shows
// whether a switch dropped or doubled anything. The sound itself is not judged here.
TEST(EngineAudioEffects, ChangingEffectsWhileRunningLosesNoSamples) {
    AudioEffectSettings s;
        RecorderChain(s);
    AudioEffectGraph graph(kRate, 1);
    std::vector<float> in = Tone(1000, 0.2, 2.0), out;
    const size_t block = kRate / 100;
    for (size_t i = 0, n = 0; i < in.size(); i += block, ++n) {
        // The modulo conditions vary the combinations: at n = 0, 60, 120 and 180 the echo is off,
        // at the other changes it is on. For n = 20 the delay is 70 ms and the amplifier is set to
        // 12000, or 120 %.
        if (n % 20 == 0) {  // every 200 ms another setting
            s.SetEcho(3, 3000, 50 + static_cast<long>(n), n % 40 == 0, false, 1);
            s.SetEnabled(3, n % 60 != 0);
            s.SetAmplify(0, 10000 + static_cast<long>(n) * 100);
            s.SetEnabled(0, true);
            // Configure, Process and Flush append to the same vector, so samples handed over
            // during a switch count towards the total as well.
            graph.Configure(s.FilterDescription(kRate, 1, AudioEffectGraph::HaveRubberband()), out);
        }
        // No shortening of the last block is needed: 2 s are 96000 samples, exactly 200 blocks of
        // 480. Another length or rate would have to keep that divisibility.
        graph.Process(in.data() + i, block, out);
    }
    graph.Flush(out);
    EXPECT_EQ(out.size(), in.size());
}

TEST(EngineAudioEffects, PresetsSetTheBandsAndFlatComesFirst) {
    AudioEffectSettings s;
        RecorderChain(s);
    const auto& presets = AudioEffectSettings::Presets();
    ASSERT_GE(presets.size(), 2u);
    EXPECT_STREQ(presets[0].name, "Flat");
    EXPECT_TRUE(s.ApplyPreset(1, "rock"));  // names ignore case
    // This compares with the second entry of the list, so it relies on Rock standing right after
    // Flat.
    for (int b = 0; b < AudioEffectSettings::kBands; ++b) EXPECT_EQ(s.EqualizerBand(1, b), presets[1].bands[b]);
    EXPECT_FALSE(s.ApplyPreset(0, "Rock")) << "index 0 is the amplifier, not an equaliser";
    EXPECT_FALSE(s.ApplyPreset(1, "No Such Preset"));
    EXPECT_TRUE(s.ApplyPreset(1, "Flat"));
    // Rock was applied before, and the two rejected calls came in between, so a zero here comes
    // from applying Flat and not from the initial state.
    EXPECT_EQ(s.EqualizerBand(1, 0), 0);
}

// ---- Video effects ----------------------------------------------------------

// The test camera's bars as a yuv420p frame.
FramePtr BarsFrame(int w, int h) {
    // The format and size must be set before av_frame_get_buffer, which works out the plane sizes
    // from them. Use even sizes, since the helpers below halve width and height for the chroma
    // planes.
    FramePtr f = MakeFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    std::vector<uint8_t> bgr0(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The colour is 0xRRGGBB and BGR0 stores blue first, so the low byte goes to p[0]. The
            // fourth byte is unused and stays zero.
            uint32_t c = TestPatternCamera::BarColor(x, w);
            uint8_t* p = &bgr0[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    // Source and target have the same size, so this converts the pixel format without scaling.
    SwsPtr sws(sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    const uint8_t* src[1] = {bgr0.data()};
    int stride[1] = {w * 4};
    sws_scale(sws.get(), src, stride, 0, h, f->data, f->linesize);
    return f;
}

// Chroma planes of yuv420p are half as wide and half as high. Rows are addressed through linesize
// because they may be padded; reading the plane as one packed block would mix padding into the
// mean.
double MeanPlane(const AVFrame* f, int plane) {
    const int w = plane ? f->width / 2 : f->width, h = plane ? f->height / 2 : f->height;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += f->data[plane][y * f->linesize[plane] + x];
    return sum / (w * h);
}

// 128 is the neutral chroma value, so a grey picture gives 0. Taking the largest deviation rather
// than a mean keeps opposite colours from cancelling each other out.
double MaxChromaOffset(const AVFrame* f) {
    double worst = 0;
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < f->height / 2; ++y)
            for (int x = 0; x < f->width / 2; ++x) worst = std::max(worst, std::fabs(f->data[plane][y * f->linesize[plane] + x] - 128.0));
    return worst;
}

TEST(EngineVideoEffects, EffectsChangeThePictureAndNeutralValuesDoNot) {
    const FramePtr ref = BarsFrame(64, 32);
    const double luma = MeanPlane(ref.get(), 0);
    // Guards the greyscale and saturation cases: with a reference that had no colour to begin
    // with, they would pass without the effect doing anything.
    ASSERT_GT(MaxChromaOffset(ref.get()), 50);
    struct Case {
        const char* what;
        std::vector<std::tuple<long, bool, long, double>> calls;  // index, enabled, type, value
        std::function<void(const AVFrame*)> check;
    };
    std::vector<Case> cases = {
        {"invert turns the luma around", {{16, true, 17, 0}}, [&](const AVFrame* f) { EXPECT_NEAR(MeanPlane(f, 0), 255 - luma, 6); }},
        {"greyscale leaves no chroma", {{15, true, 16, 0}}, [&](const AVFrame* f) { EXPECT_LE(MaxChromaOffset(f), 1.0); }},
        {"saturation 0 leaves no chroma", {{12, true, 26, 0}}, [&](const AVFrame* f) { EXPECT_LE(MaxChromaOffset(f), 1.0); }},
        {"lightness brightens", {{11, true, 18, 200}}, [&](const AVFrame* f) { EXPECT_GT(MeanPlane(f, 0), luma + 40); }},
        {"darkness darkens", {{14, true, 6, 200}}, [&](const AVFrame* f) { EXPECT_LT(MeanPlane(f, 0), luma - 40); }},
        {"contrast spreads the luma", {{13, true, 5, 255}}, [&](const AVFrame* f) {
             // The last pixel of the first row lies in the rightmost bar, the black one. A mean
             // would not do here, because contrast moves dark and bright areas in opposite
             // directions.
             EXPECT_LT(f->data[0][f->width - 1], ref->data[0][ref->width - 1]);  // black gets darker
         }},
        {"switched-off effects do nothing", {{16, false, 17, 0}, {11, false, 18, 200}},
         [&](const AVFrame* f) { EXPECT_NEAR(MeanPlane(f, 0), luma, 0.01); }},
        {"a later call for the same index replaces the earlier one", {{16, true, 17, 0}, {16, false, 17, 0}},
         [&](const AVFrame* f) { EXPECT_NEAR(MeanPlane(f, 0), luma, 0.01); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoEffectSettings s;
        s.SetMasterEnabled(true);
        // The calls are made in table order, which the last case needs: the second call for index
        // 16 switches off what the first one switched on.
        for (auto& [index, enabled, type, value] : c.calls) s.Set(index, enabled, type, value);
        VideoEffectGraph graph(64, 32, AV_PIX_FMT_YUV420P, AVRational{1, 30});
        ASSERT_TRUE(graph.Configure(s.FilterDescription())) << graph.Error();
        FramePtr f = MakeFrame();
        // This shares the reference's buffers instead of copying the pixels. A filter has to
        // produce its result without writing into them, or the later cases would compare against a
        // changed picture.
        av_frame_ref(f.get(), ref.get());
        graph.Process(f);
        // The checks read three separate planes with halved chroma, so a graph that handed back
        // another format must stop the test before they run.
        ASSERT_EQ(f->format, AV_PIX_FMT_YUV420P);
        c.check(f.get());
    }
    VideoEffectSettings off;
    // The effect itself is enabled, but the master switch was not set on this object; the empty
    // description shows that the master switch wins.
    off.Set(16, true, 17, 0);
    EXPECT_EQ(off.FilterDescription(), "") << "nothing applies while effects are disabled as a whole";
}

// ---- Scaling ------------------------------------------------------------------

// libswscale reads past the end of a source row. The engine's pictures carry
// ImageScaler::kInputPadding after their last pixel; here each one is placed
// so that its padding ends at an unreadable page, and is scaled the ways the
// engine scales: into a snapshot and 1:1 into the codec's format.
TEST(EngineScaler, PaddedPicturesScaleWithoutReadingPastThePadding) {
    const long page = sysconf(_SC_PAGESIZE);
    const struct {
        AVPixelFormat format;
        int width, height;
    } cases[] = {{AV_PIX_FMT_BGR24, 640, 480}, {AV_PIX_FMT_BGR24, 642, 361}, {AV_PIX_FMT_BGR0, 640, 480},
                 {AV_PIX_FMT_BGR0, 318, 239}, {AV_PIX_FMT_YUV420P, 640, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // Rows are aligned to 32 bytes: 642 BGR24 pixels take 1926 bytes and become 1952, so 361
        // rows need 704672 bytes before the padding is added.
        const size_t size = static_cast<size_t>(av_image_get_buffer_size(c.format, c.width, c.height, 32)) + ImageScaler::kInputPadding;
        const size_t pages = (size + page - 1) / page;
        // One page more than the picture needs; that last page becomes the barrier.
        void* region = mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(region, MAP_FAILED);
        uint8_t* guard = static_cast<uint8_t*>(region) + pages * page;
        ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
        // Counting back from the barrier puts the slack of the page rounding in front of the
        // picture, not behind it. A read one byte past the padding then crashes the test at once
        // instead of going unnoticed.
        uint8_t* base = guard - size;
        std::memset(base, 0x80, size);
        FramePtr frame = MakeFrame();
        frame->format = c.format;
        frame->width = c.width;
        frame->height = c.height;
        // The alignment must be the same 32 as in the size calculation, or the planes would not
        // fit the block. The frame merely points into the mapping and does not own it, so it must
        // not be read after munmap.
        av_image_fill_arrays(frame->data, frame->linesize, base, c.format, c.width, c.height, 32);
        ImageScaler snapshot;
        KtImage img;
        EXPECT_TRUE(snapshot.ToImage(frame.get(), 222, 40, img));
        // The expected count comes from the image's own width and height, so the test does not
        // demand that the result fills the requested 222x40 exactly.
        EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * img.height);
        if (c.format == AV_PIX_FMT_BGR0) {
            std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 3);
            uint8_t* dst[4] = {out.data()};
            int dstStride[4] = {c.width * 3};
            ImageScaler codec;
            EXPECT_TRUE(codec.Scale(frame->data, frame->linesize, c.width, c.height, c.format, dst, dstStride, c.width, c.height,
                                    AV_PIX_FMT_BGR24));
            // The source is a uniform 0x80, so the last output byte must be 0x80 too. As the
            // buffer started out zeroed, this also proves that the conversion reached the end of
            // the last row.
            EXPECT_EQ(out[out.size() - 1], 0x80);
        }
        munmap(region, (pages + 1) * page);
    }
}

// ---- Level meter and volume ----------------------------------------------------

TEST(EngineLevelMeter, DrawsTheLevelInTheGivenColours) {
    LevelMeter meter(2);
    std::vector<float> s(4800 * 2);
    // 20 * log10(0.25) is -12.04 dB and 0.001 is -60 dB. The expected level of 0.8 fits a scale
    // that spans 60 dB: (60 - 12.04) / 60 = 0.799, which puts the right channel at the bottom.
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i % 2 == 0) ? 0.25f : 0.001f;  // left -12 dBFS, right -60 dBFS
    meter.Update(s.data(), 4800, 0.1);
    EXPECT_NEAR(meter.Level(0), 0.8, 0.01);
    // The six colours differ from one another, so a matching pixel identifies the part of the
    // meter that was drawn. Red and blue swap places on the way to the image: 0x0000FF is found as
    // 0xFFFF0000.
    const uint32_t colors[6] = {0x000001, 0x0000FF, 0x00FF00, 0x010101, 0xFF0000, 0xFFFFFF};  // COLORREF
    KtImage img;
    meter.Draw(400, 120, colors, 30, img);
    ASSERT_EQ(img.width, 400);
    ASSERT_EQ(img.height, 120);
    // Counts exact matches in a half-open rectangle. The checks ask for some pixels or none, which
    // leaves the precise layout of the bars free.
    auto count = [&](uint32_t px, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += img.pixels[static_cast<size_t>(y) * img.width + x] == px;
        return n;
    };
    EXPECT_EQ(img.pixels[0], 0xFF010000u) << "background from colour 1 (0x00BBGGRR -> 0xAARRGGBB)";
    const int mid = img.height / 2;
    EXPECT_GT(count(0xFFFF0000u, 0, 200, 0, mid), 0) << "left bar lit (colour 2) over its first half";
    EXPECT_GT(count(0xFF00FF00u, 350, 390, 0, mid), 0) << "left bar unlit (colour 3) near its end";
    EXPECT_EQ(count(0xFFFF0000u, 40, 390, mid, img.height), 0) << "the silent right bar stays unlit";
    EXPECT_GT(count(0xFF0000FFu, 0, 400, 0, 120), 0) << "frame in colour 5";
    // 80 % of the 400 pixels is column 320, the middle of the searched range.
    EXPECT_GT(count(0xFFFFFFFFu, 300, 340, 0, mid), 0) << "peak marker in colour 6 at 80 %";
}

TEST(EngineVolume, SteppingIsTwentyPerDecibelAroundEightHundred) {
    // Twenty steps are one decibel, so the gain is 10^((v - 800) / 400): 1000 is +10 dB or 3.162,
    // and 820 is +1 dB or 1.122. Zero is a special case, since the formula would give 0.01 there
    // but silence is required; the tolerance of 1e-4 tells them apart.
    const std::pair<long, double> cases[] = {{800, 1.0}, {1000, std::pow(10.0, 0.5)}, {600, std::pow(10.0, -0.5)}, {820, std::pow(10.0, 0.05)}, {0, 0.0}};
    for (auto [v, gain] : cases) EXPECT_NEAR(EngineShared::VolumeGain(v), gain, 1e-4) << v;
}

// ---- Lists ------------------------------------------------------------------------

TEST(EngineLists, CodecsAndTestDevicesAreListed) {
    unsetenv("PULSE_SERVER");
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no sound server: lists stay empty, quickly
    {
        // This engine lives in its own block and is gone before the variable is set below, so the
        // two configurations do not overlap.
        unsetenv("ORVALO_TEST_DEVICES");
        KtCaptureEngine plain;
        EXPECT_EQ(plain.VideoInputDeviceCount(), 0) << "no /dev/video* here and no test devices unless asked";
        EXPECT_EQ(plain.AudioInputDeviceCount(), 0);
    }
    setenv("ORVALO_TEST_DEVICES", "1", 1);
    KtCaptureEngine e;
    auto names = [](long n, auto get) {
        std::vector<std::wstring> v;
        for (long i = 0; i < n; ++i) v.push_back(get(i));
        return v;
    };
    auto video = names(e.VideoCodecCount(), [&](long i) { return e.VideoCodecName(i); });
    auto audio = names(e.AudioCodecCount(), [&](long i) { return e.AudioCodecName(i); });
    EXPECT_NE(std::find(video.begin(), video.end(), L"MJPEG Compressor"), video.end());
    EXPECT_NE(std::find(audio.begin(), audio.end(), L"PCM"), audio.end());
    EXPECT_EQ(e.VideoCodecName(99), L"");

    ASSERT_EQ(e.VideoInputDeviceCount(), 1);
    EXPECT_EQ(e.VideoInputDeviceName(0), L"Test Pattern Camera");
    // The name is given in lower case on purpose; the formats found after the refresh show that
    // the device was matched regardless of case.
    e.SetVideoInputDevice(L"test pattern camera");
    e.RefreshVideoFormats();
    ASSERT_GE(e.VideoFormatCount(), 2);
    EXPECT_EQ(e.VideoFormatName(1), L"640x480 RGB32");
    // The lists build on one another: choose the device, refresh the formats, choose a format,
    // refresh the frame rates. Keep this order when adding checks.
    e.SetVideoFormat(L"640x480 RGB32");
    e.RefreshVideoFrameRates();
    ASSERT_GE(e.VideoFrameRateCount(), 1);
    EXPECT_EQ(e.VideoFrameRateName(0), L"30");
    EXPECT_FALSE(e.VideoInputDeviceHasSettings());

    ASSERT_EQ(e.AudioInputDeviceCount(), 1);
    e.SetAudioInputDevice(e.AudioInputDeviceName(0));
    e.RefreshAudioInputLines();
    ASSERT_EQ(e.AudioInputLineCount(), 2);
    EXPECT_EQ(e.AudioInputLineName(0), L"Tone");
    EXPECT_EQ(e.AudioInputLineName(1), L"Beeps");
    // Deselecting the device and refreshing must clear the two lines found before, so that no
    // stale entries remain.
    e.SetAudioInputDevice(L"");
    e.RefreshAudioInputLines();
    EXPECT_EQ(e.AudioInputLineCount(), 0);
}

}  // namespace

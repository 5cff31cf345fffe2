// Screen recordings under a private Xvfb showing a moving scene: size,
// declared rate, frame accounting, content, cursor, snapshots, and pause with
// sound in step.
#include "EngineTestEnv.h"
#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

using namespace enginetest;

namespace {

class EngineScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xvfb = new testsupport::XvfbServer(1920, 1080, 24);
        s_scene = new Scene;
    }
    static void TearDownTestSuite() {
        delete s_scene;
        delete s_xvfb;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        ASSERT_TRUE(s_scene->ok());
    }

    // What the recorder sends for a screen recording without sound.
    static void ConfigureScreenRecord(KtCaptureEngine& e, const std::string& path, bool fullScreen, int x, int y, int w, int h,
                                      bool cursor) {
        e.SetMode(4);
        e.SetRendererMode(3);
        e.SetScreenFullScreen(fullScreen);
        e.SetScreenLeft(x);
        e.SetScreenTop(y);
        e.SetScreenRight(x + w);
        e.SetScreenBottom(y + h);
        e.SetScreenFrameRate(30);
        e.SetScreenCaptureCursor(cursor);
        e.SetAudioRecordEnabled(false);
        e.SetAudioPlaybackEnabled(false);
        e.SetVideoCodecEnabled(true);
        e.SetVideoCodec(L"MJPEG Compressor");
        e.SetOutputFormat(0);
        e.SetOutputFile(std::wstring(path.begin(), path.end()));
    }

    static testsupport::XvfbServer* s_xvfb;
    static Scene* s_scene;
    testsupport::TempDir m_dir;
};
testsupport::XvfbServer* EngineScreen::s_xvfb = nullptr;
Scene* EngineScreen::s_scene = nullptr;

// Scene colours (see SceneProgram.cpp) as RGB.
struct Rgb {
    int r, g, b;
};
constexpr Rgb kRed{200, 30, 30}, kGreen{30, 200, 30}, kBlue{30, 30, 200}, kGrey{128, 128, 128};

Rgb PixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels within `radius` of (cx, cy) that are not close to `expected`.
int ForeignPixels(const std::vector<uint8_t>& rgb, int width, int cx, int cy, int radius, Rgb expected) {
    int n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) n += !Near(PixelAt(rgb, width, x, y), expected, 40);
    return n;
}

// Ten seconds of the whole screen: every frame time of the recording is in
// the file or counted as dropped, with no hole in the file's timestamps that
// a counted drop does not explain. How many frames a machine keeps up with is
// measured by bench/engine, not here.
TEST_F(EngineScreen, FullScreenTenSecondsAccountsForEveryFrameWithoutCursor) {
    testsupport::Watchdog dog(90, "full-screen recording");
    WarpPointer(480, 270);  // inside the red quadrant
    const std::string path = m_dir / "full.avi";
    KtCaptureEngine e;
    std::mutex mutex;
    int snapshots = 0;
    KtImage lastSnapshot;
    e.SetImageReadyHandler([&](const KtImage& img) {
        std::lock_guard<std::mutex> lock(mutex);
        ++snapshots;
        lastSnapshot = img;
    });
    ConfigureScreenRecord(e, path, true, 0, 0, 0, 0, false);
    using Clock = std::chrono::steady_clock;
    const auto beforeStart = Clock::now();
    e.StartCapture();
    const auto afterStart = Clock::now();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    std::this_thread::sleep_for(std::chrono::seconds(10));  // the recording's length
    EXPECT_EQ(e.ElapsedSeconds(), 10);
    const auto beforeStop = Clock::now();
    e.StopCapture();
    const auto afterStop = Clock::now();
    KtCaptureStats stats = e.Stats();
    EXPECT_TRUE(stats.error.empty()) << stats.error;
    RecordProperty("encoded", static_cast<int>(stats.framesEncoded));
    RecordProperty("dropped", static_cast<int>(stats.framesDropped));

    auto streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "mjpeg");
    EXPECT_EQ(v->width, 1920);
    EXPECT_EQ(v->height, 1080);
    EXPECT_DOUBLE_EQ(v->frameRate, 30.0);

    // The accounting: due = encoded + dropped, and the frame positions due
    // span the time recorded. The recorded time lies between the two
    // measured spans; a source that fell behind on a busy machine catches up
    // on at most a second of frames, which a stop may cut short.
    EXPECT_EQ(stats.framesEncoded + stats.framesDropped, stats.framesDue)
        << "encoded " << stats.framesEncoded << ", dropped " << stats.framesDropped;
    const double shortest = std::chrono::duration<double>(beforeStop - afterStart).count();
    const double longest = std::chrono::duration<double>(afterStop - beforeStart).count();
    EXPECT_LE(stats.framesDue, std::ceil(longest * 30) + 1);
    // A slowed-down build (the sanitizers) may lag by more than that second.
    EXPECT_GE(stats.framesDue, std::floor((shortest - testsupport::TimeFactor()) * 30) - 1);

    // The file: one packet per encoded frame, at positions rising from 0;
    // each position left out is a counted drop.
    const std::vector<int64_t> pts = VideoPacketTimes(path);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(static_cast<int64_t>(pts.size()), stats.framesEncoded);
    EXPECT_EQ(pts.front(), 0);
    int64_t holes = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        ASSERT_GT(pts[i], pts[i - 1]) << "packet " << i << " goes back in time";
        holes += pts[i] - pts[i - 1] - 1;
    }
    holes += stats.framesDue - (pts.back() + 1);  // dropped at the end
    EXPECT_EQ(holes, stats.framesDropped) << "a gap in the timestamps that no drop explains";

    // The scene changes every few milliseconds; a run of identical frames
    // longer than the scene's own hiccups on a busy machine means a stall.
    auto frames = DecodeGray(path, 192, 108);
    EXPECT_EQ(frames.size(), pts.size()) << "every packet decodes";
    EXPECT_LE(LongestFrozenRun(frames), 10);

    auto rgb = DecodeFrame(path, 5.0, "rgb24");
    ASSERT_EQ(rgb.size(), 1920u * 1080 * 3);
    EXPECT_TRUE(Near(PixelAt(rgb, 1920, 100, 100), kRed));
    EXPECT_TRUE(Near(PixelAt(rgb, 1920, 1800, 100), kGreen));
    EXPECT_TRUE(Near(PixelAt(rgb, 1920, 100, 700), kBlue));
    EXPECT_TRUE(Near(PixelAt(rgb, 1920, 1800, 700), kGrey));
    EXPECT_EQ(ForeignPixels(rgb, 1920, 480, 270, 12, kRed), 0) << "no cursor when not asked for";

    std::lock_guard<std::mutex> lock(mutex);
    // One per processed frame at most: a machine slowed down (the sanitizer
    // builds) processes fewer frames, and the count with them.
    EXPECT_GE(snapshots, static_cast<int>(30 / testsupport::TimeFactor())) << "about four snapshots a second";
    EXPECT_EQ(lastSnapshot.width, 71);  // 16:9 fitted into 222 x 40
    EXPECT_EQ(lastSnapshot.height, 40);
}

TEST_F(EngineScreen, RectangleHasItsSizeAndContentAndTheCursorOnlyWhenAsked) {
    testsupport::Watchdog dog(60, "rectangle recordings");
    // 320 x 240 around the centre, where the four quadrants meet; the pointer
    // rests at (80, 60) of the rectangle, over red.
    WarpPointer(880, 480);
    for (bool cursor : {true, false}) {
        SCOPED_TRACE(cursor ? "with cursor" : "without cursor");
        const std::string path = m_dir / (cursor ? "rect-cursor.avi" : "rect.avi");
        KtCaptureEngine e;
        ConfigureScreenRecord(e, path, false, 800, 420, 320, 240, cursor);
        e.StartCapture();
        ASSERT_TRUE(e.IsCapturing()) << e.LastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        e.StopCapture();
        const std::vector<StreamInfo> streams = Probe(path);
        const StreamInfo* v = Find(streams, "video");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->width, 320);
        EXPECT_EQ(v->height, 240);
        auto rgb = DecodeFrame(path, 0.5, "rgb24");
        ASSERT_EQ(rgb.size(), 320u * 240 * 3);
        EXPECT_TRUE(Near(PixelAt(rgb, 320, 20, 20), kRed));
        EXPECT_TRUE(Near(PixelAt(rgb, 320, 300, 20), kGreen));
        EXPECT_TRUE(Near(PixelAt(rgb, 320, 20, 220), kBlue));
        EXPECT_TRUE(Near(PixelAt(rgb, 320, 300, 220), kGrey));
        const int foreign = ForeignPixels(rgb, 320, 80, 60, 10, kRed);
        if (cursor)
            EXPECT_GT(foreign, 10) << "the cursor is drawn in";
        else
            EXPECT_EQ(foreign, 0);
    }
}

// "Record Audio" with a 10 s recording paused for 3 s: about 7 s of picture
// and sound, both starting together, no frozen stretch, and ElapsedSeconds
// counting recorded time only.
TEST_F(EngineScreen, PauseLeavesNoGapAndSoundStaysInStep) {
    testsupport::Watchdog dog(120, "paused recording with sound");
    testsupport::PulseServer pulse;
    ASSERT_TRUE(pulse.ok());
    const std::string tone = m_dir / "tone.wav";
    ASSERT_EQ(testsupport::Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=40", "-ac", "2", tone}), 0);
    pid_t player = testsupport::Spawn({"paplay", "--device=test_sink", tone});
    ASSERT_GT(player, 0);

    const std::string path = m_dir / "paused.avi";
    KtCaptureEngine e;
    ConfigureScreenRecord(e, path, false, 640, 560, 640, 480, false);  // includes the moving band
    e.SetAudioRecordEnabled(true);
    e.SetAudioInputDeviceEnabled(true);
    e.SetAudioInputDevice(L"test_sink.monitor");
    e.SetAudioCodecEnabled(true);
    e.SetAudioCodec(L"PCM");
    e.SetAudioChannels(2);
    e.SetAudioBitsPerSample(16);
    e.SetAudioSampleRate(44100);
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    e.PauseCapture();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(e.ElapsedSeconds(), 3) << "the pause does not count";
    e.ResumeCapture();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(e.ElapsedSeconds(), 7);
    e.StopCapture();
    testsupport::Terminate(player, 500);
    EXPECT_EQ(e.ElapsedSeconds(), 7);
    // The picture's length in frame positions; those a busy machine could not
    // keep up with are holes in the file, counted as dropped. A slowed-down
    // build reaches fewer of the last positions before the stop.
    const KtCaptureStats stats = e.Stats();
    EXPECT_EQ(stats.framesEncoded + stats.framesDropped, stats.framesDue);
    const double pictureSeconds = stats.framesDue / 30.0;

    auto streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    const StreamInfo* a = Find(streams, "audio");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(v->frames, stats.framesEncoded);
    EXPECT_NEAR(pictureSeconds, 7.0, 0.3 * testsupport::TimeFactor());
    EXPECT_NEAR(std::fabs(v->startTime - a->startTime), 0.0, 0.05);
    EXPECT_EQ(a->sampleRate, 44100);
    auto sound = DecodeAudio(path, 44100);
    // Sound runs to the stop instant; the picture to the last frame the source
    // reached, which lags further behind on a slowed-down build (the sanitizers).
    EXPECT_NEAR(sound.size() / 44100.0, pictureSeconds, 0.1 * testsupport::TimeFactor()) << "sound as long as the picture";
    // The tone runs through the whole file, across the pause.
    EXPECT_NEAR(ToneFrequency(std::vector<float>(sound.begin() + 22050, sound.end()), 44100), 440, 5);
    auto frames = DecodeGray(path, 64, 48);
    EXPECT_LE(LongestFrozenRun(frames), 10) << "no frozen stretch where the pause was (3 s would be 90 frames)";
}

}  // namespace

// The test camera as main source and as picture-in-picture insert, video
// effects in recordings and while a preview runs, and the preview pictures.
#include "EngineTestEnv.h"
#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "TempDir.h"
#include "TestPatternCamera.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace enginetest;

namespace {

// These tests run the engine on a synthetic camera, a virtual screen and a test tone, whose
// pictures and levels are known in advance, and check the pixels that come out. Recordings are
// stopped first and then decoded from an AVI file in the test's temporary directory. Previews are
// polled with GetPreviewImage while the engine runs, because a changed setting shows only in a
// later picture. ConfigureCamera holds the settings that the camera tests share, and effects are
// set after it and before the start. Colours are compared with tolerances where compression or
// scaling may shift them.
class EngineCamera : public ::testing::Test {
protected:
    // Set once, before the first test of the suite creates an engine.
    static void SetUpTestSuite() { setenv("ORVALO_TEST_DEVICES", "1", 1); }
    testsupport::TempDir m_dir;

    // What the recorder sends for a camera recording or preview.
    static void ConfigureCamera(KtCaptureEngine& e, long mode, const std::string& path) {
        // Mode 0 is used here for recording and mode 1 for a preview, which passes an empty path.
        e.SetMode(mode);
        e.SetRendererMode(0);
        e.SetVideoFormatUseBest(false);
        e.SetVideoFormat(L"320x240 RGB32");
        e.SetVideoInputDevice(L"Test Pattern Camera");
        e.SetVideoFrameRate(30);
        e.SetAudioRecordEnabled(false);
        e.SetAudioPlaybackEnabled(false);
        e.SetVideoCodecEnabled(true);
        e.SetVideoCodec(L"MJPEG Compressor");
        e.SetOutputFormat(0);
        e.SetOutputFile(std::wstring(path.begin(), path.end()));
    }
};

// In planar 4:4:4 the first `pixels` bytes are the luma plane, so the chroma behind it is never
// read. `pixels` must be above 0 and no larger than that plane.
double MeanLuma(const std::vector<uint8_t>& yuv444, int pixels) {
    double sum = 0;
    for (int i = 0; i < pixels; ++i) sum += yuv444[static_cast<size_t>(i)];
    return sum / pixels;
}

// Covers both chroma planes, which follow the luma. 128 means no colour, so a pure grey picture
// gives 0 and the largest possible result is 128.
int MaxChroma(const std::vector<uint8_t>& yuv444, int pixels) {
    int worst = 0;
    for (int i = pixels; i < 3 * pixels; ++i) worst = std::max(worst, std::abs(yuv444[static_cast<size_t>(i)] - 128));
    return worst;
}

TEST_F(EngineCamera, RecordingsCarryTheVideoEffects) {
    testsupport::Watchdog dog(60, "camera recordings");
    // The plain case has to stay first: the other two compare their brightness with the value it
    // leaves in plainLuma. Type 0 stands for no effect at all.
    struct Case {
        const char* name;
        long index, type;
    } cases[] = {{"plain", 0, 0}, {"invert", 16, 17}, {"greyscale", 15, 16}};
    const int pixels = 320 * 240;
    double plainLuma = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir / (std::string(c.name) + ".avi");
        KtCaptureEngine e;
        ConfigureCamera(e, 0, path);
        e.PrepareVideoRecording();
        e.ClearVideoEffects();
        e.SetVideoEffectsEnabled(true);
        // The place of an effect and its type are separate numbers: invert is type 17 at place 16.
        if (c.type) e.VideoEffectSet(c.index, 0, 0, true, c.type, 0.0, L"");
        e.StartCapture();
        ASSERT_TRUE(e.IsCapturing()) << e.LastError();
        // One second at 30 frames a second gives about 30 frames, so a floor of 25 leaves room for
        // a slow start. The frame decoded at 0.5 s lies well inside.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        e.StopCapture();
        const StreamInfo* v = Find(Probe(path), "video");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->width, 320);
        EXPECT_GE(v->frames, 25);
        auto yuv = DecodeFrame(path, 0.5, "yuv444p");
        // The helpers index the buffer without checks, so a short or failed decode has to end the
        // test here.
        ASSERT_EQ(yuv.size(), static_cast<size_t>(pixels) * 3);
        const double luma = MeanLuma(yuv, pixels);
        if (std::string(c.name) == "plain") {
            plainLuma = luma;
            EXPECT_GT(MaxChroma(yuv, pixels), 60) << "the bars are coloured";
        } else if (std::string(c.name) == "invert") {
            // Inverting maps a luma of 100 to 155, for example, and the result may then lie
            // between 143 and 167.
            EXPECT_NEAR(luma, 255 - plainLuma, 12) << "mean luma turned around";
        } else {
            // A small remainder is allowed for the rounding of lossy compression.
            EXPECT_LE(MaxChroma(yuv, pixels), 4) << "no chroma left";
            EXPECT_NEAR(luma, plainLuma, 8);
        }
    }
}

TEST_F(EngineCamera, PreviewShowsEffectChangesWhileRunning) {
    testsupport::Watchdog dog(30, "camera preview");
    KtCaptureEngine e;
    std::atomic<int> previews{0};
    e.SetPreviewHandler([&] { ++previews; });
    e.SetPreviewSize(160, 160);
    ConfigureCamera(e, 1, "");
    e.ClearVideoEffects();
    e.SetVideoEffectsEnabled(true);
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    KtImage img;
    // Waiting for a third preview shows that pictures keep coming, not just that one was made.
    ASSERT_TRUE(WaitFor([&] { return previews > 2 && e.GetPreviewImage(img); }, 5));
    EXPECT_EQ(img.width, 160);
    // The width limits the scale: 160/320 is 0.5, less than 160/240, so 240 lines become 120.
    EXPECT_EQ(img.height, 120) << "4:3 fitted into 160 x 160";
    // Eight bars across 160 pixels are 20 wide each, so column 5 is well inside the first. The
    // mask drops the alpha byte.
    auto firstBar = [&](const KtImage& i) { return i.pixels[static_cast<size_t>(10) * i.width + 5] & 0xFFFFFF; };
    // The sum runs from 0 to 765. White has to exceed 660 and black to stay below 105, so a
    // half-changed picture satisfies neither.
    auto brightness = [](uint32_t px) { return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF); };
    EXPECT_GT(brightness(firstBar(img)), 3 * 220) << "the first bar is white";

    e.VideoEffectSet(16, 0, 0, true, 17, 0.0, L"");  // invert, while the preview runs
    EXPECT_TRUE(WaitFor([&] { return e.GetPreviewImage(img) && brightness(firstBar(img)) < 3 * 35; }, 3)) << "the bar turns black";
    // The same place and type with the flag off must bring the white bar back without a restart.
    e.VideoEffectSet(16, 0, 0, false, 17, 0.0, L"");
    EXPECT_TRUE(WaitFor([&] { return e.GetPreviewImage(img) && brightness(firstBar(img)) > 3 * 220; }, 3));
    e.StopCapture();
    EXPECT_FALSE(e.IsCapturing());
}

TEST_F(EngineCamera, PictureInPictureShowsTheCameraAtItsRectangle) {
    testsupport::Watchdog dog(60, "picture in picture");
    // The X server must be up before the scene connects to it. Being declared first, it is also
    // destroyed after the scene.
    testsupport::XvfbServer xvfb(1920, 1080, 24);
    ASSERT_TRUE(xvfb.ok());
    Scene scene;
    ASSERT_TRUE(scene.ok());
    WarpPointer(1900, 1060);
    const std::string path = m_dir / "pip.avi";
    KtCaptureEngine e;
    e.SetMode(4);
    e.SetRendererMode(3);
    e.SetScreenFullScreen(false);
    e.SetScreenLeft(0);
    e.SetScreenTop(0);
    // Right and bottom are edges, not sizes; with left and top at 0 they happen to equal the 640 x
    // 480 of the decoded frame.
    e.SetScreenRight(640);
    e.SetScreenBottom(480);
    e.SetScreenFrameRate(15);
    e.SetScreenCaptureCursor(false);
    e.SetVideoCodecEnabled(true);
    e.SetVideoCodec(L"MJPEG Compressor");
    e.SetOutputFormat(0);
    e.SetOutputFile(std::wstring(path.begin(), path.end()));
    e.ClearPipSources();
    // An unknown camera is refused at once, and the valid insert added next must still work.
    EXPECT_FALSE(e.AddPipSource(L"No Such Camera", L"", false, 15, L"", 0, 0, 100, 100));
    // The last four numbers are left, top, width and height: the insert covers x 200 to 519 and y
    // 100 to 339.
    ASSERT_TRUE(e.AddPipSource(L"Test Pattern Camera", L"320x240 RGB32", false, 15, L"", 200, 100, 320, 240));
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    e.StopCapture();

    auto rgb = DecodeFrame(path, 1.0, "rgb24");
    ASSERT_EQ(rgb.size(), 640u * 480 * 3);
    // Packs the three bytes as 0xRRGGBB, the form in which the expected colours are given.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
        return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    };
    // Compares channel by channel, so a large error in one colour cannot be hidden by the other
    // two.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 40) return false;
        return true;
    };
    // Each of the eight bars at the middle of its column inside the insert.
    for (int bar = 0; bar < 8; ++bar) {
        // Bar 3, for example, has its middle at 140 in the camera picture and is read at 340 on
        // the screen.
        const int x = bar * 40 + 20;
        EXPECT_TRUE(near(at(200 + x, 150), kte::TestPatternCamera::BarColor(x, 320))) << "bar " << bar << " got " << std::hex << at(200 + x, 150);
    }
    // One point left of the insert and one to its lower right, both on the scene's red quadrant,
    // show that the insert does not spill over.
    EXPECT_TRUE(near(at(150, 150), 0xC81E1E)) << "the screen outside the insert";
    EXPECT_TRUE(near(at(560, 400), 0xC81E1E));
}

// The level meter is the picture of the audio modes.
TEST_F(EngineCamera, AudioPreviewDrawsTheLevelMeter) {
    testsupport::Watchdog dog(30, "audio preview");
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // the tone needs no sound server
    KtCaptureEngine e;
    std::atomic<int> snapshots{0};
    std::atomic<int> snapW{0}, snapH{0};
    // The size is stored before the counter rises, so whoever sees a count above 0 also finds a
    // size.
    e.SetImageReadyHandler([&](const KtImage& img) {
        snapW = img.width;
        snapH = img.height;
        ++snapshots;
    });
    e.SetPreviewSize(400, 120);
    // Settings have red in the lowest byte, while pictures hold 0xAARRGGBB: lit 0x0000FF appears
    // as 0xFFFF0000 and the background 0x000010 as 0xFF100000. The frame turns blue and so is
    // never counted as lit.
    const long bg = 0x000010, lit = 0x0000FF, unlit = 0x00FF00, frame = 0xFF0000;  // COLORREF 0x00BBGGRR
    e.SetLevelMeterEnabled(true);
    e.SetLevelMeterColor1(bg);
    e.SetLevelMeterColor2(lit);
    e.SetLevelMeterColor3(unlit);
    e.SetLevelMeterColor4(bg);
    e.SetLevelMeterColor5(frame);
    e.SetLevelMeterColor6(0xFFFFFF);
    e.SetLevelMeterSize(30);
    e.SetMode(3);
    e.SetAudioInputDeviceEnabled(true);
    e.SetAudioInputDevice(L"Test Tone Microphone");
    e.SetAudioInputLine(L"Tone");
    e.SetAudioRecordEnabled(false);
    e.SetAudioPlaybackEnabled(false);
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    KtImage img;
    // Counts exact matches in columns x0 up to but not including x1, over the full height. x1 must
    // not exceed the picture's width.
    auto count = [&](uint32_t px, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = x0; x < x1; ++x) n += img.pixels[static_cast<size_t>(y) * img.width + x] == px;
        return n;
    };
    // Wait for the meter to rise to the tone's level (its lit end past
    // x 280) and for a few snapshots.
    const bool settled = WaitFor(
        [&] {
            // The size is checked before count runs, because count reads columns up to 340 without
            // a check of its own.
            return e.GetPreviewImage(img) && img.width == 400 && img.height == 120 &&
                   count(0xFFFF0000u, 280, 340) > 0 && snapshots.load() >= 3;
        },
        10);
    // Stopping comes before the assertion, so the engine is stopped in either case; img keeps the
    // last picture fetched.
    e.StopCapture();
    ASSERT_TRUE(settled) << "the meter never reached the tone's level";
    EXPECT_EQ(img.pixels[0], 0xFF100000u) << "background";
    // The tone is at -12 dBFS: lit to 80 % of the bar, unlit beyond.
    EXPECT_GT(count(0xFFFF0000u, 40, 280), 0);
    // 80 % of 400 is 320, so the lit part ends between the columns 280 and 340, and the last 60
    // must show only the unlit colour.
    EXPECT_EQ(count(0xFFFF0000u, 340, 400), 0);
    EXPECT_GT(count(0xFF00FF00u, 340, 400), 0);
    EXPECT_GE(snapshots.load(), 3);
    // The meter's snapshot fills the whole 222 x 40. Fitting the 400 x 120 preview in proportion
    // would give a width of only 133.
    EXPECT_EQ(snapW.load(), 222);
    EXPECT_EQ(snapH.load(), 40);
}

}  // namespace

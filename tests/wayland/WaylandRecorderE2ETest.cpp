// The real recorder on a Wayland desktop: its window under the compositor's
// X server (Xwayland), Start and Stop clicked through XTest, and the file
// holding the monitor's picture as grim reads it.
#include "RecorderE2EFixture.h"

#include "WaylandDesktop.h"

#include <fstream>

namespace {

constexpr int kMonitorW = 1280, kMonitorH = 720;

// A binary PPM (what `grim -t ppm` writes) as packed RGB.
bool ReadPpm(const std::string& path, std::vector<uint8_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || w != kMonitorW || h != kMonitorH) return false;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<size_t>(in.gcount()) == rgb.size();
}

// Mean absolute difference of two monitor pictures (RGB) over 8 x 8 blocks'
// averages: the encoder's loss on text averages out, a different picture
// does not.
double BlockDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    constexpr int kBlock = 8;
    double sum = 0;
    int blocks = 0;
    for (int by = 0; by + kBlock <= kMonitorH; by += kBlock)
        for (int bx = 0; bx + kBlock <= kMonitorW; bx += kBlock)
            for (int c = 0; c < 3; ++c) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        sa += a[(static_cast<size_t>(y) * kMonitorW + x) * 3 + c];
                        sb += b[(static_cast<size_t>(y) * kMonitorW + x) * 3 + c];
                    }
                sum += std::abs(sa - sb) / double(kBlock * kBlock);
                ++blocks;
            }
    return sum / blocks;
}

class WaylandRecorderE2E : public RecorderE2E {
protected:
    static void SetUpTestSuite() {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        unsetenv("ORVALO_SCREEN_SOURCE");  // the desktop alone decides
        s_desktop = new testsupport::WaylandDesktop(kMonitorW, kMonitorH, SCREENCOPY_SHIM, true);
        if (s_desktop->ok()) setenv("DISPLAY", s_desktop->XDisplay().c_str(), 1);
        s_pulse = new testsupport::PulseServer();
    }
    static void TearDownTestSuite() {
        delete s_pulse;
        s_pulse = nullptr;
        delete s_desktop;
        s_desktop = nullptr;
    }
    void SetUp() override {
        if (s_desktop->missingProgram()) GTEST_SKIP() << s_desktop->why();
        ASSERT_TRUE(s_desktop->ok()) << s_desktop->why();
        ASSERT_TRUE(s_pulse->ok());
        setenv("HOME", home.path().c_str(), 1);
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        ASSERT_EQ(0, testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}));
        ASSERT_NE(nullptr, x.d()) << "cannot open the compositor's X server " << s_desktop->XDisplay();
    }

    // As RecorderE2E::Launch, with the lists' text read from the window
    // itself: the X server of a Wayland desktop shows no root window.
    void LaunchHere() {
        pid = testsupport::Spawn({folder / "orvalo"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor([&] { return (win = x.Titled("Orvalo", true)) != 0; }, 20000)) << "the main window never showed";
        ASSERT_TRUE(WaitFor(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(x.d(), &focus, &revert);
                return focus == win;
            },
            10000))
            << "the main window did not get the keyboard";
        ASSERT_TRUE(WaitFor([&] { return x.Opaque(win); }, 5000)) << "the fade-in did not end";
        ASSERT_TRUE(WaitFor([&] { return WindowHasText(113, 129, 40, 14); }, 20000)) << "the lists were never filled";
        const auto g = x.Geometry(win);
        origin = {g.left, g.top};
    }
    bool WindowHasText(int cx, int cy, int w, int h) {
        XImage* img = XGetImage(x.d(), win, cx, cy, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long bg = XGetPixel(img, 0, 0);
        int differ = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) differ += XGetPixel(img, i, j) != bg;
        XDestroyImage(img);
        return differ > 5;
    }

    static inline testsupport::WaylandDesktop* s_desktop = nullptr;
};

TEST_F(WaylandRecorderE2E, AFullScreenRecordingFromTheMainWindowHasTheMonitorsPicture) {
    // A terminal with a still page fills the monitor behind the window.
    const pid_t terminal = s_desktop->StartClient({"foot", "--", "sh", "-c", "top -b -n 1 | head -n 20; exec sleep 300"});
    ASSERT_GT(terminal, 0);
    ASSERT_NO_FATAL_FAILURE(LaunchHere());
    const std::string file = out / "wayland.avi";
    TypeInto(kOutputFile, file);
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return !Mapped(); }, 10000)) << "a screen recording hides the window";
    ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << "the engine made no file";
    const auto fileSeen = Clock::now();
    // What the monitor shows while the window is away: grim twice alike.
    std::vector<uint8_t> grim, again;
    const std::string shot = out / "grim.ppm";
    ASSERT_TRUE(WaitFor(
        [&] {
            again = grim;
            return testsupport::Run({"grim", "-t", "ppm", shot}) == 0 && ReadPpm(shot, grim) && grim == again;
        },
        10000))
        << "the monitor settles";
    // The recording has run at least this long when the screen is settled.
    const double settledAt = std::chrono::duration<double>(Clock::now() - fileSeen).count();
    LetTimePass(2000);  // the recording's length with that picture
    ASSERT_NO_FATAL_FAILURE(Restore());
    Click(kStop);
    testsupport::Terminate(terminal);

    // Under this compositor the Stop click has been seen to take effect
    // only about 11 s later (the window idle meanwhile); the file is
    // awaited for long enough that the test checks the recording, not that.
    const auto streams = Finished(file, "video", 30000);
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, kMonitorW);
    EXPECT_EQ(v->height, kMonitorH);
    // The two seconds of the settled screen lie near settledAt in the
    // file's time (its clock starts once the screen's first picture is in,
    // a little before or after the file appears): the frame that comes
    // closest to grim's picture there is that picture.
    const double length = v->frameRate > 0 ? v->frames / v->frameRate : 0;
    ASSERT_GT(length, settledAt) << v->frames << " frames";
    double best = 1e9, bestAt = 0, mean = 0;
    for (double at = std::max(0.0, settledAt - 0.5); at < settledAt + 2.0 && at < length - 0.1; at += 0.25) {
        const auto frame = enginetest::DecodeFrame(file, at, "rgb24");
        ASSERT_EQ(frame.size(), grim.size());
        const double d = BlockDifference(frame, grim);
        if (d < best) {
            best = d;
            bestAt = at;
            mean = 0;
            for (uint8_t b : frame) mean += b;
            mean /= static_cast<double>(frame.size());
        }
    }
    EXPECT_LT(best, 3.0) << "a frame near " << settledAt << " s is the monitor's picture (closest at " << bestAt << " s)";
    EXPECT_GT(mean, 20) << "and not black";
}

}  // namespace

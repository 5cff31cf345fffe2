// The real recorder on a Wayland desktop: its window under the compositor's
// X server (Xwayland), Start and Stop clicked through XTest, and the file
// holding the monitor's picture as grim reads it.
#include "RecorderE2EFixture.h"

#include "WaylandDesktop.h"

#include <fstream>
#include <sys/stat.h>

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

    // Whether the program answers the window manager's ping
    // (_NET_WM_PING) within `ms`: its UI thread is serving its windows.
    bool AnswersPing(int ms) {
        Display* d = x.d();
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), ping = XInternAtom(d, "_NET_WM_PING", False);
        // The answer goes to the root window, to those who watch its children.
        XSelectInput(d, x.root(), SubstructureNotifyMask);
        static long stamp = 1000;
        const long mine = ++stamp;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = win;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(ping);
        ev.xclient.data.l[1] = mine;
        ev.xclient.data.l[2] = static_cast<long>(win);
        XSendEvent(d, win, False, NoEventMask, &ev);
        XSync(d, False);
        const bool answered = WaitFor(
            [&] {
                while (XPending(d) > 0) {
                    XEvent r;
                    XNextEvent(d, &r);
                    if (r.type == ClientMessage && r.xclient.message_type == protocols && static_cast<Atom>(r.xclient.data.l[0]) == ping &&
                        r.xclient.data.l[1] == mine)
                        return true;
                }
                return false;
            },
            ms);
        XSelectInput(d, x.root(), NoEventMask);
        return answered;
    }

    static inline testsupport::WaylandDesktop* s_desktop = nullptr;
};

TEST_F(WaylandRecorderE2E, AFullScreenRecordingFromTheMainWindowHasTheMonitorsPicture) {
    // A terminal with a still page fills the monitor behind the window.
    const pid_t terminal = s_desktop->StartClient({"foot", "--", "sh", "-c", "top -b -n 1 | head -n 20; exec sleep 300"});
    ASSERT_GT(terminal, 0);
    ASSERT_NO_FATAL_FAILURE(Launch());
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

    const auto streams = Finished(file, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->duration, 0) << "the Stop click did not finish the recording";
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

TEST_F(WaylandRecorderE2E, TheWindowAnswersWhileTheDesktopAsksWhatToRecord) {
    // A screen chooser that waits for the test's answer, as a user would.
    testsupport::TempDir talk;
    const std::string asked = talk / "asked", answer = talk / "answer", chooser = talk / "chooser";
    {
        std::ofstream script(chooser);
        script << "#!/bin/sh\ntouch '" << asked << "'\nwhile [ ! -e '" << answer << "' ]; do sleep 0.05; done\necho HEADLESS-1\n";
    }
    ASSERT_EQ(0, chmod(chooser.c_str(), 0755));
    ASSERT_TRUE(s_desktop->RestartPortal(chooser)) << s_desktop->why();
    struct PortalBack {
        ~PortalBack() { s_desktop->RestartPortal(""); }
    } portalBack;

    ASSERT_NO_FATAL_FAILURE(Launch());
    const std::string file = out / "asked.avi";
    TypeInto(kOutputFile, file);
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return FileSize(asked) >= 0; }, 15000)) << "the desktop never asked";
    // The start waits for the user's choice; the program's windows do not.
    EXPECT_TRUE(AnswersPing(5000)) << "the window stopped answering while the desktop asked";
    EXPECT_LT(FileSize(file), 0) << "the recording started before the desktop was answered";
    { std::ofstream(answer.c_str()) << "\n"; }
    ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << "the recording did not start once answered";
    LetTimePass(1000);  // the recording's length
    ASSERT_NO_FATAL_FAILURE(Restore());
    Click(kStop);
    const auto streams = Finished(file, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_GT(v->duration, 0);
    EXPECT_EQ(v->width, kMonitorW);
}

}  // namespace

// Screen recordings on a private headless Wayland desktop through the
// desktop portal: size, content that changes, a constant rate over a still
// screen, a rectangle matching what grim reads from the same monitor, and a
// clear start failure when there is no portal.
#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "PortalDisplayReader.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "WaylandDesktop.h"

#include <gtest/gtest.h>
#include <glob.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

#include <X11/Xlib.h>  // after gtest: its macros (None) clash with gtest's names

using namespace enginetest;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A screen recording without sound, as the recorder configures it.
void Configure(KtCaptureEngine& e, const std::string& path, bool fullScreen, int x, int y, int w, int h) {
    e.SetMode(4);
    e.SetRendererMode(3);
    e.SetScreenFullScreen(fullScreen);
    e.SetScreenLeft(x);
    e.SetScreenTop(y);
    e.SetScreenRight(x + w);
    e.SetScreenBottom(y + h);
    e.SetScreenFrameRate(30);
    e.SetScreenCaptureCursor(true);
    e.SetAudioRecordEnabled(false);
    e.SetAudioPlaybackEnabled(false);
    e.SetOutputFormat(0);
    e.SetOutputFile(std::wstring(path.begin(), path.end()));
}

class WaylandScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("ORVALO_SCREEN_SOURCE");  // the desktop alone decides
        setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no sound here
        s_desktop = new testsupport::WaylandDesktop(kWidth, kHeight, SCREENCOPY_SHIM);
    }
    static void TearDownTestSuite() {
        delete s_desktop;
        s_desktop = nullptr;
    }
    void SetUp() override {
        if (s_desktop->missingProgram()) GTEST_SKIP() << s_desktop->why();
        ASSERT_TRUE(s_desktop->ok()) << s_desktop->why();
        kte::PortalDisplayReader::Close();  // each test opens its own casts
    }

    static testsupport::WaylandDesktop* s_desktop;
    testsupport::TempDir m_dir;
};
testsupport::WaylandDesktop* WaylandScreen::s_desktop = nullptr;

double Mean(const std::vector<uint8_t>& v) {
    double sum = 0;
    for (uint8_t b : v) sum += b;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Frames (scaled grey pictures) that differ from the one before.
int Changes(const std::vector<std::vector<uint8_t>>& frames, size_t from, size_t to) {
    int n = 0;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < frames.size(); ++i) n += frames[i] != frames[i - 1];
    return n;
}

// A binary PPM (what `grim -t ppm` writes) as packed RGB.
bool ReadPpm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<size_t>(in.gcount()) == rgb.size();
}

// Mean absolute difference of `a` (aw wide) from the part of `b` (bw wide)
// whose corner is (bx, by), over aw x ah pixels.
double Difference(const std::vector<uint8_t>& a, int aw, int ah, const std::vector<uint8_t>& b, int bw, int bx, int by) {
    double sum = 0;
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw * 3; ++x)
            sum += std::abs(int(a[(static_cast<size_t>(y) * aw) * 3 + x]) - int(b[(static_cast<size_t>(y + by) * bw + bx) * 3 + x]));
    return sum / (static_cast<double>(aw) * ah * 3);
}

TEST_F(WaylandScreen, TheMonitorIsRecordedAtAConstantRateStillOrChanging) {
    testsupport::Watchdog dog(90, "Wayland full-screen recording");
    const std::string path = m_dir / "full.avi";
    KtCaptureEngine e;
    Configure(e, path, true, 0, 0, 0, 0);
    e.SetVideoCodecEnabled(true);
    e.SetVideoCodec(L"MJPEG Compressor");
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    const auto started = std::chrono::steady_clock::now();
    // Two seconds of a still desktop (the compositor sends next to nothing),
    // then a terminal whose content changes five times a second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const pid_t client = s_desktop->StartClient({"foot", "--", "top", "-d", "0.2"});
    ASSERT_GT(client, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The recording's length as the clock saw it (starting the terminal
    // takes its own time on a busy machine).
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    e.StopCapture();
    testsupport::Terminate(client);
    const KtCaptureStats stats = e.Stats();
    EXPECT_TRUE(stats.error.empty()) << stats.error;

    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, kWidth);
    EXPECT_EQ(v->height, kHeight);
    EXPECT_DOUBLE_EQ(v->frameRate, 30.0);
    EXPECT_NEAR(v->frames, seconds * 30, 5) << "every frame time has a frame, still screen or not";

    auto frames = DecodeGray(path, 160, 90);
    ASSERT_GE(frames.size(), 145u);
    EXPECT_GT(Mean(frames[10]), 20) << "the still desktop is not black";
    EXPECT_GE(LongestFrozenRun(frames), 50) << "a still screen gives repeated frames";
    EXPECT_GE(Changes(frames, 75, frames.size()), 5) << "the terminal's changes are recorded";
}

// Grabs the monitor with grim; false when it failed or shows one colour only
// (no terminal yet).
bool Grim(const std::string& shot, std::vector<uint8_t>& rgb) {
    int w = 0, h = 0;
    return testsupport::Run({"grim", "-t", "ppm", shot}) == 0 && ReadPpm(shot, w, h, rgb) && w == kWidth && h == kHeight &&
           std::count(rgb.begin(), rgb.end(), rgb[0]) < static_cast<long>(rgb.size()) / 2;
}

// Grabs the monitor until two grabs 200 ms apart are alike (and show the
// terminal when `terminal`); false when that does not happen in `seconds`.
bool StillGrim(const std::string& shot, std::vector<uint8_t>& rgb, bool terminal, double seconds) {
    std::vector<uint8_t> before;
    for (int i = 0; i < static_cast<int>(seconds * 5); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int w = 0, h = 0;
        const bool got = terminal ? Grim(shot, rgb)
                                  : testsupport::Run({"grim", "-t", "ppm", shot}) == 0 && ReadPpm(shot, w, h, rgb);
        if (!got) {
            before.clear();
            continue;
        }
        if (rgb == before) return true;
        before = rgb;
    }
    return false;
}

TEST_F(WaylandScreen, ARectangleShowsThatPartOfTheMonitor) {
    testsupport::Watchdog dog(90, "Wayland rectangle recording");
    // The recording starts as a terminal appears, and the terminal adds a
    // line below the rectangle later, while the stream runs. Timing is never
    // assumed: the screen is still before the terminal starts, and the
    // comparison waits until grim shows that line drawn and the screen
    // still, then takes the recording's end.
    const int x = 40, y = 30, w = 320, h = 240;
    std::vector<uint8_t> first, grim, after;
    ASSERT_TRUE(StillGrim(m_dir / "before.ppm", grim, false, 10)) << "the desktop settles before the test";
    const pid_t client = s_desktop->StartClient(
        {"foot", "--", "sh", "-c", "top -b -n 1 | head -n 14; sleep 2; printf '\\n\\n\\n\\n\\n\\n\\nlater'; exec sleep 100"});
    ASSERT_GT(client, 0);
    const std::string path = m_dir / "rect.avi";
    KtCaptureEngine e;
    Configure(e, path, false, x, y, w, h);
    e.SetVideoCodecEnabled(false);  // uncompressed: pixels as read
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    bool still = StillGrim(m_dir / "first.ppm", first, true, 15);
    // Then the added line, and still again.
    for (int i = 0; still && i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Grim(m_dir / "grim.ppm", grim) && grim != first) break;
    }
    still = still && grim != first && StillGrim(m_dir / "grim.ppm", grim, true, 15);
    // The still screen for a while longer, so the recording's last frames
    // show it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    e.StopCapture();
    const bool unchanged = Grim(m_dir / "after.ppm", after) && after == grim;
    testsupport::Terminate(client);
    ASSERT_TRUE(still) << "the terminal shows, adds its line and stays still";
    ASSERT_TRUE(unchanged) << "the terminal did not change while it was recorded";

    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, w);
    EXPECT_EQ(v->height, h);
    ASSERT_GE(v->frames, 30);
    const double last = (static_cast<double>(v->frames) - 3) / v->frameRate;  // a little before the end
    auto rgb = DecodeFrame(path, last, "rgb24");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
    const double here = Difference(rgb, w, h, grim, kWidth, x, y);
    const double shifted = Difference(rgb, w, h, grim, kWidth, x + 24, y + 16);
    EXPECT_LT(here, 2.0) << "the rectangle is the monitor's part at (" << x << ", " << y << ") at " << last << " s";
    EXPECT_GT(shifted, here + 5) << "and not some other part of it";
}

TEST_F(WaylandScreen, DisplayReadsShowThatPartOfTheMonitor) {
    testsupport::Watchdog dog(60, "Wayland display reads");
    const int x = 40, y = 30, w = 320, h = 240;
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4, 0), read(static_cast<size_t>(w) * h * 3), grim;
    kte::PortalDisplayReader::Read(x, y, w, h, argb.data(), w * 4);  // opens the display reads' cast
    const pid_t client = s_desktop->StartClient({"foot", "--", "top", "-d", "100"});
    ASSERT_GT(client, 0);
    // The window layer's display reads (region selection) come from the
    // cast's newest picture: wait until it shows the still terminal.
    double difference = 1e9;
    bool opaque = false;
    for (int i = 0; i < 50 && difference >= 1.0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!Grim(m_dir / "grim.ppm", grim) || !kte::PortalDisplayReader::Read(x, y, w, h, argb.data(), w * 4)) continue;
        opaque = true;
        for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
            read[k * 3] = argb[k * 4 + 2];
            read[k * 3 + 1] = argb[k * 4 + 1];
            read[k * 3 + 2] = argb[k * 4];
            opaque = opaque && argb[k * 4 + 3] == 0xFF;
        }
        difference = Difference(read, w, h, grim, kWidth, x, y);
    }
    testsupport::Terminate(client);
    EXPECT_LT(difference, 1.0) << "the display read is the monitor's part at (" << x << ", " << y << ")";
    EXPECT_TRUE(opaque);
}


// The terminal's top lines, drawn once; the screen then stays still.
const std::vector<std::string> kStillTerminal = {"foot", "--", "sh", "-c", "top -b -n 1 | head -n 14; exec sleep 100"};

// Whether the decoded frame at `seconds` of `path` (rgb24, w x h) is the
// part of `grim` at (x, y); the difference goes into `why`.
bool FrameIsGrim(const std::string& path, double seconds, int w, int h, const std::vector<uint8_t>& grim, int x, int y, std::string& why) {
    const auto rgb = DecodeFrame(path, seconds, "rgb24");
    if (rgb.size() != static_cast<size_t>(w) * h * 3) {
        why = "no frame at " + std::to_string(seconds) + " s";
        return false;
    }
    const double d = Difference(rgb, w, h, grim, kWidth, x, y);
    why = "mean difference " + std::to_string(d) + " at " + std::to_string(seconds) + " s";
    return d < 2.0;
}

TEST_F(WaylandScreen, RecordingsStartedOnAStillScreenShowItFromTheFirstFrame) {
    testsupport::Watchdog dog(120, "Wayland recordings of a still screen");
    // The compositor's portal sends a cast only what changed since its last
    // copy for any cast: a second recording of the same still screen is
    // the hardest case, so there are two in a row.
    const pid_t client = s_desktop->StartClient(kStillTerminal);
    ASSERT_GT(client, 0);
    std::vector<uint8_t> grim, after;
    ASSERT_TRUE(StillGrim(m_dir / "still.ppm", grim, true, 15)) << "the terminal shows and stays still";
    const int x = 40, y = 30, w = 320, h = 240;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("recording " + std::to_string(round + 1));
        const std::string path = m_dir / ("still" + std::to_string(round) + ".avi");
        {
            KtCaptureEngine e;
            Configure(e, path, false, x, y, w, h);
            e.SetVideoCodecEnabled(false);  // uncompressed: pixels as read
            e.StartCapture();
            ASSERT_TRUE(e.IsCapturing()) << e.LastError();
            std::this_thread::sleep_for(std::chrono::seconds(1));  // the recording's length
            e.StopCapture();
            EXPECT_TRUE(e.Stats().error.empty()) << e.Stats().error;
        }
        const std::vector<StreamInfo> streams = Probe(path);
        const StreamInfo* v = Find(streams, "video");
        ASSERT_NE(v, nullptr);
        ASSERT_GE(v->frames, 20);
        std::string why;
        EXPECT_TRUE(FrameIsGrim(path, 0, w, h, grim, x, y, why)) << "the first frame: " << why;
        EXPECT_TRUE(FrameIsGrim(path, (static_cast<double>(v->frames) - 2) / v->frameRate, w, h, grim, x, y, why)) << "the last: " << why;
    }
    ASSERT_TRUE(Grim(m_dir / "after.ppm", after) && after == grim) << "the screen stayed still";
    testsupport::Terminate(client);
}

TEST_F(WaylandScreen, DisplayReadsAndARecordingBothShowTheNewestPicture) {
    testsupport::Watchdog dog(120, "Wayland display reads beside a recording");
    // Region selection reads the screen (a cast with the cursor hidden),
    // then a recording with the cursor shown starts; while it runs the
    // screen changes, and both the reads and the file show the change.
    const int x = 40, y = 30, w = 320, h = 240;
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4, 0), read(static_cast<size_t>(w) * h * 3), grim;
    auto readMatchesGrim = [&](double& difference) {
        if (!kte::PortalDisplayReader::Read(x, y, w, h, argb.data(), w * 4)) return false;
        for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
            read[k * 3] = argb[k * 4 + 2];
            read[k * 3 + 1] = argb[k * 4 + 1];
            read[k * 3 + 2] = argb[k * 4];
        }
        difference = Difference(read, w, h, grim, kWidth, x, y);
        return difference < 1.0;
    };
    ASSERT_TRUE(StillGrim(m_dir / "bare.ppm", grim, false, 10)) << "the desktop settles";
    double difference = 1e9;
    EXPECT_TRUE(readMatchesGrim(difference)) << "the first read shows the still desktop: " << difference;

    const std::string path = m_dir / "shared.avi";
    KtCaptureEngine e;
    Configure(e, path, false, x, y, w, h);
    e.SetVideoCodecEnabled(false);
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    const pid_t client = s_desktop->StartClient(kStillTerminal);
    ASSERT_GT(client, 0);
    const bool still = StillGrim(m_dir / "grim.ppm", grim, true, 15);
    bool readOk = false;
    for (int i = 0; still && i < 25 && !readOk; ++i) {
        readOk = readMatchesGrim(difference);
        if (!readOk) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the still screen's last stretch in the file
    e.StopCapture();
    testsupport::Terminate(client);
    ASSERT_TRUE(still) << "the terminal shows and stays still";
    EXPECT_TRUE(readOk) << "the display read shows the terminal: " << difference;
    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    std::string why;
    EXPECT_TRUE(FrameIsGrim(path, (static_cast<double>(v->frames) - 2) / v->frameRate, w, h, grim, x, y, why))
        << "the recording's end shows the terminal: " << why;
}

TEST_F(WaylandScreen, DecliningTheScreenChooserIsAStartFailureWithAReasonAndNoFile) {
    testsupport::Watchdog dog(60, "Wayland recording declined");
    // A chooser that names no monitor: the portal answers "cancelled".
    ASSERT_TRUE(s_desktop->RestartPortal("true")) << s_desktop->why();
    const std::string path = m_dir / "declined.avi";
    {
        KtCaptureEngine e;
        Configure(e, path, true, 0, 0, 0, 0);
        e.StartCapture();
        EXPECT_FALSE(e.IsCapturing());
        EXPECT_NE(e.LastError().find("declined"), std::string::npos) << e.LastError();
    }
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "no file is left behind";
    ASSERT_TRUE(s_desktop->RestartPortal("")) << s_desktop->why();
}

// Late: it leaves the desktop without a portal.
TEST_F(WaylandScreen, NoPortalIsAStartFailureWithAReasonAndNoFile) {
    testsupport::Watchdog dog(60, "Wayland recording without a portal");
    s_desktop->StopPortal();
    const std::string path = m_dir / "none.avi";
    KtCaptureEngine e;
    Configure(e, path, true, 0, 0, 0, 0);
    e.StartCapture();
    EXPECT_FALSE(e.IsCapturing());
    EXPECT_NE(e.LastError().find("portal"), std::string::npos) << e.LastError();
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "no file is left behind";
}

// Last: it leaves the desktop without PipeWire either.
TEST_F(WaylandScreen, NoPipeWireIsAStartFailureWithAReasonAndNoFile) {
    testsupport::Watchdog dog(60, "Wayland recording without PipeWire");
    s_desktop->StopPipeWire();
    const std::string path = m_dir / "nopw.avi";
    {
        KtCaptureEngine e;
        Configure(e, path, true, 0, 0, 0, 0);
        e.StartCapture();
        EXPECT_FALSE(e.IsCapturing());
        EXPECT_NE(e.LastError().find("PipeWire"), std::string::npos) << e.LastError();
    }
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "no file is left behind";
}

// Sends a command to the compositor of the desktop this process points at.
int Sway(const std::vector<std::string>& command) {
    glob_t found{};
    const std::string pattern = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/sway-ipc.*.sock";
    if (glob(pattern.c_str(), 0, nullptr, &found) != 0 || found.gl_pathc != 1) {
        globfree(&found);
        return -1;
    }
    std::vector<std::string> argv = {"swaymsg", "-s", found.gl_pathv[0]};
    globfree(&found);
    argv.insert(argv.end(), command.begin(), command.end());
    return testsupport::Run(argv);
}

// The X server's screen size as a new connection sees it; 0 x 0 without one.
void XScreenSize(const std::string& display, int& w, int& h) {
    w = h = 0;
    if (Display* d = XOpenDisplay(display.c_str())) {
        w = DisplayWidth(d, DefaultScreen(d));
        h = DisplayHeight(d, DefaultScreen(d));
        XCloseDisplay(d);
    }
}

TEST(WaylandScaledScreen, ARectangleInDesktopUnitsIsCutFromThePixelsOfAScaledMonitor) {
    testsupport::Watchdog dog(120, "Wayland rectangle recording at scale 2");
    // At scale 2 the compositor's X server, which the recorder's rectangle
    // is given in, measures the monitor in logical units (half its pixels
    // each way), while the portal's picture and grim have every pixel.
    unsetenv("ORVALO_SCREEN_SOURCE");
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    kte::PortalDisplayReader::Close();
    testsupport::WaylandDesktop desktop(kWidth, kHeight, SCREENCOPY_SHIM, true);
    if (desktop.missingProgram()) GTEST_SKIP() << desktop.why();
    ASSERT_TRUE(desktop.ok()) << desktop.why();
    ASSERT_EQ(Sway({"output", "HEADLESS-1", "scale", "2"}), 0);
    int xw = 0, xh = 0;
    while (XScreenSize(desktop.XDisplay(), xw, xh), xw != kWidth / 2 || xh != kHeight / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the watchdog ends a wait that never ends

    const pid_t client = desktop.StartClient(kStillTerminal);
    ASSERT_GT(client, 0);
    testsupport::TempDir dir;
    std::vector<uint8_t> grim;
    const bool still = StillGrim(dir / "still.ppm", grim, true, 15);
    const int x = 20, y = 15, w = 160, h = 120;  // desktop units
    const std::string path = dir / "scaled.avi";
    {
        KtCaptureEngine e;
        Configure(e, path, false, x, y, w, h);
        e.SetVideoCodecEnabled(false);  // uncompressed: pixels as read
        // The recorder runs as a client of the compositor's X server.
        const char* oldDisplay = std::getenv("DISPLAY");
        const std::string saved = oldDisplay ? oldDisplay : "";
        setenv("DISPLAY", desktop.XDisplay().c_str(), 1);
        e.StartCapture();
        if (oldDisplay) setenv("DISPLAY", saved.c_str(), 1);
        else unsetenv("DISPLAY");
        ASSERT_TRUE(e.IsCapturing()) << e.LastError();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        e.StopCapture();
        EXPECT_TRUE(e.Stats().error.empty()) << e.Stats().error;
    }
    // Display reads (region selection's frozen copy) take the same
    // rectangle in desktop units: every other pixel of the picture.
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4, 0);
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string saved = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", desktop.XDisplay().c_str(), 1);
    const bool read = kte::PortalDisplayReader::Read(x, y, w, h, argb.data(), w * 4);
    kte::PortalDisplayReader::Close();
    if (oldDisplay) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
    std::vector<uint8_t> after;
    const bool unchanged = Grim(dir / "after.ppm", after) && after == grim;
    testsupport::Terminate(client);
    ASSERT_TRUE(still) << "the terminal shows and stays still";
    ASSERT_TRUE(unchanged) << "the terminal did not change while it was recorded";
    ASSERT_TRUE(read);
    double sum = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(argb[(static_cast<size_t>(j) * w + i) * 4 + 2 - c]) -
                                int(grim[(static_cast<size_t>(2 * (y + j)) * kWidth + 2 * (x + i)) * 3 + c]));
    EXPECT_LT(sum / (static_cast<double>(w) * h * 3), 2.0) << "the display read samples the picture's part at (" << 2 * x << ", " << 2 * y << ")";

    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 2 * w) << "the rectangle in the monitor's own pixels";
    EXPECT_EQ(v->height, 2 * h);
    ASSERT_GE(v->frames, 10);
    std::string why;
    EXPECT_TRUE(FrameIsGrim(path, (static_cast<double>(v->frames) - 2) / v->frameRate, 2 * w, 2 * h, grim, 2 * x, 2 * y, why))
        << "the picture's part at (" << 2 * x << ", " << 2 * y << "): " << why;
    EXPECT_FALSE(FrameIsGrim(path, (static_cast<double>(v->frames) - 2) / v->frameRate, 2 * w, 2 * h, grim, x, y, why))
        << "and not the unscaled rectangle's: " << why;
}

}  // namespace

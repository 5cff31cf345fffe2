// The real recorder under a private Xvfb (bare, or under openbox with
// REGION_TEST_WM=openbox), driven by XTest as a user would: "Custom Area",
// "Manual Fetching Area", a drag from (500, 400) to (300, 250) over the
// frozen screen, then a screen recording. The recording is 200 x 148 (the
// 200 x 150 area rounded down to multiples of 4) and shows the desk at
// (300, 250); a cancelled selection leaves the area as it was.

#include "MediaProbe.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include "x11/X11Includes.h"

#include "../x11/X11TestUtil.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace x11test;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kWinW = 606, kWinH = 500;
const uint32_t kTiles[3] = {0x1E3C5A, 0xC87828, 0x46A06E};
// The desk: 37-pixel tiles in three colours, diagonal, so that both an x
// and a y offset show.
uint32_t DeskPixel(int x, int y) { return kTiles[(x / 37 + y / 37) % 3]; }
uint32_t BandOver(uint32_t below) { return ~(below ^ 0xFF0000u) & 0xFFFFFFu; }

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool WindowManaged() {
    const char* wm = std::getenv("REGION_TEST_WM");
    return wm && std::string(wm) == "openbox";
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

class RegionRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_xvfb.ok());
        if (WindowManaged()) {
            m_wm = testsupport::Spawn({"openbox", "--sm-disable"});
            ASSERT_GT(m_wm, 0);
            ASSERT_TRUE(WaitFor([&] { return !m_probe.Longs(m_probe.root(), "_NET_SUPPORTING_WM_CHECK").empty(); }))
                << "openbox did not start";
        }
        MakeDesk();
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);  // a single-instance lock of its own
        m_orvalo = testsupport::Spawn({std::string(KT_DIST_DIR) + "/orvalo"});
        ASSERT_GT(m_orvalo, 0);
        ASSERT_TRUE(WaitFor([&] { return (m_main = FindTitled("Orvalo")) != 0 && m_probe.Viewable(m_main); }))
            << "the recorder's window did not appear";
        ASSERT_TRUE(WaitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_probe.d(), &focus, &revert);
            return focus == m_main;
        })) << "the recorder's window did not get the keyboard";
        const RECT g = m_probe.Geometry(m_main);
        m_origin = POINT{g.left, g.top};
        ASSERT_EQ(g.right - g.left, kWinW);
        // Drawn once the caption's gradient is there (not the desk).
        ASSERT_TRUE(WaitFor([&] {
            return m_probe.Pixel(m_origin.x + 300, m_origin.y + 10) != DeskPixel(m_origin.x + 300, m_origin.y + 10);
        }));
    }
    void TearDown() override {
        if (m_orvalo > 0) testsupport::Terminate(m_orvalo);
        if (m_desk) XDestroyWindow(m_probe.d(), m_desk);
        XSync(m_probe.d(), False);
        testsupport::Terminate(m_wm);
    }

    // Another program's window at the bottom, its tiles a background the
    // server paints itself.
    void MakeDesk() {
        Display* d = m_probe.d();
        const int s = DefaultScreen(d);
        Pixmap tiles = XCreatePixmap(d, m_probe.root(), 3 * 37, 3 * 37, DefaultDepth(d, s));
        GC gc = XCreateGC(d, tiles, 0, nullptr);
        for (int ty = 0; ty < 3; ++ty)
            for (int tx = 0; tx < 3; ++tx) {
                XSetForeground(d, gc, kTiles[(tx + ty) % 3]);
                XFillRectangle(d, tiles, gc, tx * 37, ty * 37, 37, 37);
            }
        XFreeGC(d, gc);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixmap = tiles;
        m_desk = XCreateWindow(d, m_probe.root(), 0, 0, kW, kH, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixmap, &a);
        XFreePixmap(d, tiles);
        XMapWindow(d, m_desk);
        XLowerWindow(d, m_desk);
        XSync(d, False);
    }

    // A client window titled `title` (a root child, or one level down
    // inside a window manager's frame).
    Window FindTitled(const std::string& title) {
        Window found = 0;
        std::function<void(Window, int)> walk = [&](Window w, int depth) {
            if (found || depth > 2) return;
            if (w != m_probe.root() && m_probe.Text(w, "_NET_WM_NAME") == title) {
                found = w;
                return;
            }
            Window root, parent, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(m_probe.d(), w, &root, &parent, &kids, &n)) return;
            for (unsigned i = 0; i < n; ++i) walk(kids[i], depth + 1);
            if (kids) XFree(kids);
        };
        walk(m_probe.root(), 0);
        return found;
    }

    std::string Where() {
        const RECT g = m_probe.Geometry(m_main);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_probe.d(), &focus, &revert);
        return " (main window " + std::to_string(g.left) + "," + std::to_string(g.top) + " viewable " +
               std::to_string(m_probe.Viewable(m_main)) + ", clicked at origin " + std::to_string(m_origin.x) + "," +
               std::to_string(m_origin.y) + ", focus " + std::to_string(focus == m_main) + ")" + Tops();
    }
    std::string Tops() {
        std::string out;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(m_probe.d(), m_probe.root(), &root, &parent, &kids, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_probe.d(), kids[i], &a) && a.map_state == IsViewable)
                out += " [" + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
                       std::to_string(a.height) + "]";
        }
        if (kids) XFree(kids);
        return out;
    }

    // A checksum of the screen's pixels in `r` (client coordinates).
    uint64_t Checksum(const RECT& r) {
        XImage* img = XGetImage(m_probe.d(), m_probe.root(), m_origin.x + r.left, m_origin.y + r.top,
                                r.right - r.left, r.bottom - r.top, AllPlanes, ZPixmap);
        if (!img) return 0;
        uint64_t sum = 0;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) sum = sum * 31 + XGetPixel(img, x, y);
        XDestroyImage(img);
        return sum;
    }

    // Clicks "Custom Area" and waits until "Manual Fetching Area" shows
    // enabled.
    void ChooseCustomArea() {
        const RECT manual{391, 125, 391 + 180, 125 + 22};
        const uint64_t before = Checksum(manual);
        ClickAt(140 + 10, 90 + 11);
        EXPECT_TRUE(WaitFor([&] { return Checksum(manual) != before; }, 3000))
            << "\"Manual Fetching Area\" was not enabled by \"Custom Area\"";
    }

    // A click at client coordinates of the main window.
    void ClickAt(int x, int y) {
        m_probe.MoveTo(m_origin.x + x, m_origin.y + y);
        m_probe.Button(1, true);
        m_probe.Button(1, false);
    }

    // The full-screen overlay is up: the main window is gone and a window
    // covering the screen is on it.
    bool OverlayShown() {
        if (m_probe.Viewable(m_main)) return false;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        bool shown = false;
        if (!XQueryTree(m_probe.d(), m_probe.root(), &root, &parent, &kids, &n)) return false;
        for (unsigned i = 0; i < n && !shown; ++i) {
            XWindowAttributes a;
            shown = kids[i] != m_desk && XGetWindowAttributes(m_probe.d(), kids[i], &a) &&
                    a.map_state == IsViewable && a.x == 0 && a.y == 0 && a.width == kW && a.height == kH;
        }
        if (kids) XFree(kids);
        return shown;
    }

    // Records the area currently set for a moment and returns the file.
    std::string RecordBriefly() {
        const std::string out = m_home / "new.avi";
        // Start works once the engine is made (500 ms after the window
        // opened): click until the window hides for the recording.
        EXPECT_TRUE(WaitFor(
            [&] {
                ClickAt(kWinW - 195 + 27, kWinH - 40 + 15);
                return WaitFor([&] { return !m_probe.Viewable(m_main); }, 1000);
            },
            15000))
            << "the recording did not start";
        EXPECT_TRUE(WaitFor([&] { return FileSize(out) >= 0; })) << "no output file " << out;
        // The recording's length (a static picture writes next to nothing
        // until it ends, so there is no state to wait for).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // The window is hidden: Stop (command 50) as a posted WM_COMMAND.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = m_main;
        ev.xclient.message_type = m_probe.A("_WIN32_MESSAGE");
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 0x0111;  // WM_COMMAND
        ev.xclient.data.l[1] = 50;
        XSendEvent(m_probe.d(), m_main, False, NoEventMask, &ev);
        XSync(m_probe.d(), False);
        EXPECT_TRUE(WaitFor([&] { return m_probe.Viewable(m_main); })) << "the window did not come back after Stop";
        return out;
    }

    testsupport::Watchdog m_watchdog{150, "region selection in the recorder"};
    testsupport::XvfbServer m_xvfb{kW, kH};
    Probe m_probe;
    testsupport::TempDir m_home;
    testsupport::TempDir m_runtime;
    pid_t m_wm = -1;
    pid_t m_orvalo = -1;
    Window m_desk = 0;
    Window m_main = 0;
    POINT m_origin{0, 0};
};

}  // namespace

TEST_F(RegionRecorder, DraggedAreaIsRecorded) {
    ChooseCustomArea();
    ClickAt(391 + 90, 125 + 11);   // "Manual Fetching Area"
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); })) << "the selection overlay did not open" << Where();
    // The main window's place shows the desk on the frozen screen.
    const POINT inMain{m_origin.x + kWinW / 2, m_origin.y + kWinH / 2};
    EXPECT_TRUE(WaitFor([&] { return m_probe.Pixel(inMain.x, inMain.y) == DeskPixel(inMain.x, inMain.y); }, 3000))
        << "the main window is on the frozen screen";

    m_probe.MoveTo(500, 400);
    m_probe.Button(1, true);
    m_probe.MoveTo(420, 330);
    m_probe.MoveTo(300, 250);
    EXPECT_TRUE(WaitFor([&] { return m_probe.Pixel(400, 250) == BandOver(DeskPixel(400, 250)); }, 3000))
        << "no band";
    m_probe.Button(1, false);
    ASSERT_TRUE(WaitFor([&] { return m_probe.Viewable(m_main); })) << "the main window did not come back";
    const RECT g = m_probe.Geometry(m_main);
    EXPECT_EQ(g.left, m_origin.x) << "back in its place";
    EXPECT_EQ(g.top, m_origin.y);
    EXPECT_EQ(g.right - g.left, kWinW);

    const std::string file = RecordBriefly();
    const auto streams = enginetest::Probe(file);
    const enginetest::StreamInfo* video = enginetest::Find(streams, "video");
    ASSERT_NE(video, nullptr) << file;
    EXPECT_EQ(video->width, 200);
    EXPECT_EQ(video->height, 148);
    // The picture is the desk from (300, 250): tile centres, away from the
    // pointer (it was on the Start button).
    const std::vector<uint8_t> rgb = enginetest::DecodeFrame(file, 0.0, "rgb24");
    ASSERT_EQ(rgb.size(), 200u * 148u * 3u);
    int wrong = 0;
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 6; ++tx) {
            // Centre of the tile that holds screen point (300 + 37 tx, 250 + 37 ty).
            const int sx = (300 + 37 * tx) / 37 * 37 + 18, sy = (250 + 37 * ty) / 37 * 37 + 18;
            const int x = sx - 300, y = sy - 250;
            if (x < 0 || y < 0 || x >= 200 || y >= 148) continue;
            const uint32_t want = DeskPixel(sx, sy);
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * 200 + x) * 3];
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - static_cast<int>((want >> (16 - 8 * c)) & 0xFF)) > 24) {
                    ++wrong;
                    break;
                }
        }
    EXPECT_EQ(wrong, 0) << "tiles of the recording that are not the desk's at (300, 250)";
}

TEST_F(RegionRecorder, CancelledSelectionKeepsTheArea) {
    ChooseCustomArea();  // 0, 0, 320 x 240
    ClickAt(391 + 90, 125 + 11);
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); })) << "the selection overlay did not open" << Where();
    m_probe.MoveTo(500, 400);
    m_probe.Button(1, true);
    m_probe.MoveTo(300, 250);
    EXPECT_TRUE(WaitFor([&] { return m_probe.Pixel(400, 250) == BandOver(DeskPixel(400, 250)); }, 3000));
    m_probe.Tap(XK_Escape);
    m_probe.Button(1, false);
    ASSERT_TRUE(WaitFor([&] { return m_probe.Viewable(m_main); })) << "the main window did not come back";

    const std::string file = RecordBriefly();
    const auto streams = enginetest::Probe(file);
    const enginetest::StreamInfo* video = enginetest::Find(streams, "video");
    ASSERT_NE(video, nullptr) << file;
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 240);
}

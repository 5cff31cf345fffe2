// The real recorder under a private Xvfb (bare, or under openbox with
// REGION_TEST_WM=openbox), driven by XTest as a user would: "Custom Area",
// "Manual Fetching Area", a drag from (500, 400) to (300, 250) over the
// frozen screen, then a screen recording. The recording is 200 x 148 (the
// 200 x 150 area rounded down to multiples of 4) and shows the desk at
// (300, 250); a cancelled selection leaves the area as it was.

#include "RecorderE2EFixture.h"

#include <memory>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kWinW = 606, kWinH = 500;
const uint32_t kTiles[3] = {0x1E3C5A, 0xC87828, 0x46A06E};
// The desk: 37-pixel tiles in three colours, diagonal, so that both an x
// and a y offset show.
uint32_t DeskPixel(int x, int y) { return kTiles[(x / 37 + y / 37) % 3]; }
uint32_t BandOver(uint32_t below) { return ~(below ^ 0xFF0000u) & 0xFFFFFFu; }

class RegionRecorder : public RecorderE2E {
protected:
    static void SetUpTestSuite() { StartServers(kW, kH); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RecorderE2E::SetUp());
        MakeDesk();
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_EQ(x.Geometry(win).right - origin.x, kWinW);
        // Drawn once the caption's gradient is there (not the desk).
        ASSERT_TRUE(WaitFor([&] {
            return x.Pixel(origin.x + 300, origin.y + 10) != DeskPixel(origin.x + 300, origin.y + 10);
        }, 10000));
    }
    void TearDown() override {
        RecorderE2E::TearDown();
        pid = -1;
        if (m_desk) XDestroyWindow(x.d(), m_desk);
        XSync(x.d(), False);
    }

    // Another program's window at the bottom, its tiles a background the
    // server paints itself.
    void MakeDesk() {
        Display* d = x.d();
        const int s = DefaultScreen(d);
        Pixmap tiles = XCreatePixmap(d, x.root(), 3 * 37, 3 * 37, DefaultDepth(d, s));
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
        m_desk = XCreateWindow(d, x.root(), 0, 0, kW, kH, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixmap, &a);
        XFreePixmap(d, tiles);
        XMapWindow(d, m_desk);
        XLowerWindow(d, m_desk);
        XSync(d, False);
    }

    std::string Where() {
        const auto g = x.Geometry(win);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x.d(), &focus, &revert);
        return " (main window " + std::to_string(g.left) + "," + std::to_string(g.top) + " viewable " +
               std::to_string(x.Viewable(win)) + ", clicked at origin " + std::to_string(origin.x) + "," +
               std::to_string(origin.y) + ", focus " + std::to_string(focus == win) + ")" + Tops();
    }
    std::string Tops() {
        std::string out;
        for (const auto& s : x.Mapped())
            out += " [" + std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.w) + "x" +
                   std::to_string(s.h) + "]";
        return out;
    }

    // A checksum of the screen's pixels in `r` (client coordinates).
    uint64_t Checksum(const RECT& r) {
        XImage* img = XGetImage(x.d(), x.root(), origin.x + r.left, origin.y + r.top,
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
        Click({140 + 10, 90 + 11});
        EXPECT_TRUE(WaitFor([&] { return Checksum(manual) != before; }, 3000))
            << "\"Manual Fetching Area\" was not enabled by \"Custom Area\"";
    }

    // The full-screen overlay is up: the main window is gone and a window
    // covering the screen is on it.
    bool OverlayShown() {
        if (x.Viewable(win)) return false;
        for (const auto& s : x.Mapped())
            if (s.id != m_desk && s.x == 0 && s.y == 0 && s.w == kW && s.h == kH) return true;
        return false;
    }

    // Records the area currently set for a moment and returns the file.
    std::string RecordBriefly() {
        const std::string file = home / "new.avi";
        // Start works once the engine is made (500 ms after the window
        // opened): click until the window hides for the recording.
        EXPECT_TRUE(WaitFor(
            [&] {
                Click({kWinW - 195 + 27, kWinH - 40 + 15});
                return WaitFor([&] { return !x.Viewable(win); }, 1000);
            },
            15000))
            << "the recording did not start";
        EXPECT_TRUE(WaitFor([&] { return FileSize(file) >= 0; })) << "no output file " << file;
        // The recording's length: the test wants a recording, and a static
        // picture writes next to nothing until it ends.
        LetTimePass(1500);
        // The window is hidden: Stop (command 50) as a posted WM_COMMAND.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = win;
        ev.xclient.message_type = x.A("_WIN32_MESSAGE");
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 0x0111;  // WM_COMMAND
        ev.xclient.data.l[1] = 50;
        XSendEvent(x.d(), win, False, NoEventMask, &ev);
        XSync(x.d(), False);
        EXPECT_TRUE(WaitFor([&] { return x.Viewable(win); })) << "the window did not come back after Stop";
        return file;
    }

    Window m_desk = 0;
};

}  // namespace

TEST_F(RegionRecorder, DraggedAreaIsRecorded) {
    ChooseCustomArea();
    Click({391 + 90, 125 + 11});   // "Manual Fetching Area"
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); })) << "the selection overlay did not open" << Where();
    // The main window's place shows the desk on the frozen screen.
    const POINT inMain{origin.x + kWinW / 2, origin.y + kWinH / 2};
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(inMain.x, inMain.y) == DeskPixel(inMain.x, inMain.y); }, 3000))
        << "the main window is on the frozen screen";

    x.MoveTo(500, 400);
    x.Button(1, true);
    x.MoveTo(420, 330);
    x.MoveTo(300, 250);
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(400, 250) == BandOver(DeskPixel(400, 250)); }, 3000))
        << "no band";
    x.Button(1, false);
    ASSERT_TRUE(WaitFor([&] { return x.Viewable(win); })) << "the main window did not come back";
    const auto g = x.Geometry(win);
    EXPECT_EQ(g.left, origin.x) << "back in its place";
    EXPECT_EQ(g.top, origin.y);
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
    Click({391 + 90, 125 + 11});
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); })) << "the selection overlay did not open" << Where();
    x.MoveTo(500, 400);
    x.Button(1, true);
    x.MoveTo(300, 250);
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(400, 250) == BandOver(DeskPixel(400, 250)); }, 3000));
    x.Tap(XK_Escape);
    x.Button(1, false);
    ASSERT_TRUE(WaitFor([&] { return x.Viewable(win); })) << "the main window did not come back";

    const std::string file = RecordBriefly();
    const auto streams = enginetest::Probe(file);
    const enginetest::StreamInfo* video = enginetest::Find(streams, "video");
    ASSERT_NE(video, nullptr) << file;
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 240);
}

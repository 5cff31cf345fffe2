// The window layer on the X11 backend, under a private Xvfb: windows made
// with CreateWindowExW as the X server sees them, real (XTest) input
// arriving as window messages, regions, drawing that reaches the screen at
// once, screen copies, and finding and posting to another process's window.

#include <gtest/gtest.h>

#include "Message.h"
#include "Paint.h"
#include "Region.h"
#include "Screen.h"
#include "Subprocess.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "Window.h"
#include "XvfbServer.h"
#include "gdi/Gdi.h"
#include "X11TestUtil.h"

#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Exercises the window layer from both ends: the tests call the Win32-style functions, and the
// probe looks at the same windows through its own X connection. Input faked by the probe comes
// back through RecordingProc, which appends to the global g_seen; SeenBy filters that list by
// window and message. Popup creates windows and remembers them for TearDown, and Fill paints them
// directly. The server works asynchronously, so a test first pumps until its window is viewable,
// then clicks, draws or compares. SetUp empties g_seen so that no test sees the messages of an
// earlier one.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;

LRESULT RecordingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    // WM_APP + 888 is also kHandOver in X11PeerTool.cpp; the two must change together.
    case WM_APP + 888: g_seen.push_back({h, msg, w, l}); return 0;
    default: return DefWindowProcW(h, msg, w, l);
    }
}

using testsupport::PumpFor;
using testsupport::PumpUntil;

// Returns copies, so a result stays valid while further pumping makes g_seen grow.
std::vector<Seen> SeenBy(HWND h, UINT message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.hwnd == h && s.message == message) out.push_back(s);
    return out;
}

class X11WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"X11TestWindow";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        probe = std::make_unique<x11test::Probe>();
        g_seen.clear();
    }
    void TearDown() override {
        for (HWND h : m_windows) DestroyWindow(h);
        // Parks the pointer far from where the tests put their windows, so the next window does
        // not open beneath it.
        probe->MoveTo(1900, 1060);
        PumpFor(20);
    }

    HWND Popup(const wchar_t* title, int x, int y, int w, int h) {
        // A popup has no frame here, so client (0, 0) lies at screen (x, y); the tests' coordinate
        // sums rely on that.
        HWND hwnd = CreateWindowExW(0, L"X11TestWindow", title, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                    nullptr, nullptr);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    // Fills `r` (client coordinates) through a window DC.
    static void Fill(HWND h, RECT r, COLORREF c) {
        HDC dc = GetDC(h);
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(h, dc);
    }

    static testsupport::XvfbServer* s_xvfb;
    std::unique_ptr<x11test::Probe> probe;
    testsupport::Watchdog watchdog{60, "x11 window test"};

private:
    std::vector<HWND> m_windows;
};
testsupport::XvfbServer* X11WindowTest::s_xvfb = nullptr;

TEST_F(X11WindowTest, WindowMapsWithItsTitleAndSize) {
    HWND h = Popup(L"Window Title \u00C9t\u00E9", 120, 80, 300, 200);
    ASSERT_NE(h, nullptr);
    Window w = None;
    // The probe looks the window up by its UTF-8 title: U+00C9 is C3 89 and U+00E9 is C3 A9. `w`
    // keeps the window found for the checks that follow.
    ASSERT_TRUE(PumpUntil([&] {
        w = probe->Titled("Window Title \xC3\x89t\xC3\xA9");
        return w != None && probe->Viewable(w);
    }));
    EXPECT_EQ(probe->Text(w, "_NET_WM_NAME"), "Window Title \xC3\x89t\xC3\xA9");
    auto g = probe->Geometry(w);
    EXPECT_EQ(g.left, 120);
    EXPECT_EQ(g.top, 80);
    EXPECT_EQ(g.right - g.left, 300);
    EXPECT_EQ(g.bottom - g.top, 200);

    // Moved, retitled and hidden from the program.
    MoveWindow(h, 10, 20, 200, 100, TRUE);
    SetWindowTextW(h, L"Renamed");
    // The move and the new title are separate changes, so both are awaited. `g` keeps the last
    // geometry read, which the checks below use.
    EXPECT_TRUE(PumpUntil([&] {
        g = probe->Geometry(w);
        return g.left == 10 && probe->Text(w, "_NET_WM_NAME") == "Renamed";
    }));
    EXPECT_EQ(g.left, 10);
    EXPECT_EQ(g.bottom - g.top, 100);
    EXPECT_EQ(probe->Text(w, "_NET_WM_NAME"), "Renamed");
    ShowWindow(h, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !probe->Viewable(w); }));
}

// A window without a sizing frame asks the window manager for its own size
// and no other (a tiling one then keeps it floating at that size), also
// after the program resizes it; one with a frame leaves that to the user.
TEST_F(X11WindowTest, OnlyAWindowWithASizingFrameMayBeResizedByTheWindowManager) {
    const auto sizeLimits = [&](Window w) {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(probe->d(), w, &hints, &supplied)) return std::string("none");
        // Both limits must be present to count as a fixed size; with either one lacking, the
        // answer is "free".
        if ((hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize)) return std::string("free");
        return std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height) + " to " + std::to_string(hints.max_width) + "x" +
               std::to_string(hints.max_height);
    };
    HWND fixed = Popup(L"Fixed", 40, 40, 300, 200);
    HWND sizable = CreateWindowExW(0, L"X11TestWindow", L"Sizable", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 400, 40, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
    Window wf = None, ws = None;
    ASSERT_TRUE(PumpUntil([&] { return (wf = probe->Titled("Fixed")) != None && (ws = probe->Titled("Sizable")) != None; }));
    EXPECT_EQ(sizeLimits(wf), "300x200 to 300x200");
    EXPECT_EQ(sizeLimits(ws), "free");

    MoveWindow(fixed, 40, 40, 240, 120, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return probe->Geometry(wf).right - probe->Geometry(wf).left == 240; }));
    // Waited for separately from the size, since the hints are a property of their own and may
    // change at another moment than the geometry.
    EXPECT_TRUE(PumpUntil([&] { return sizeLimits(wf) == "240x120 to 240x120"; })) << sizeLimits(wf);
    // Not made by Popup, so TearDown does not know this window and it has to be destroyed here.
    DestroyWindow(sizable);
}

TEST_F(X11WindowTest, AClickArrivesAsButtonMessagesAtTheClientPoint) {
    HWND h = Popup(L"click", 200, 150, 300, 200);
    // A click made before the window is on the screen would not reach it.
    ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("click")); }));
    probe->Click(260, 190);
    // The release follows the press, so once it has arrived both messages are in g_seen.
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(h, WM_LBUTTONUP).empty(); }));
    auto down = SeenBy(h, WM_LBUTTONDOWN);
    auto up = SeenBy(h, WM_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    // Screen (260, 190) less the window's origin (200, 150) is client (60, 40).
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 60);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 40);
    // X gives the button state from just before a press, whereas wParam has to include the button
    // now going down.
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(GET_X_LPARAM(up[0].lParam), 60);
    EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), 40);
}

TEST_F(X11WindowTest, AWindowRegionLetsClicksAndPicturesThroughItsHole) {
    // Both windows cover the same square; the one created second lies on top.
    HWND below = Popup(L"below", 100, 100, 300, 300);
    HWND above = Popup(L"above", 100, 100, 300, 300);
    ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("above")); }));
    // A 20-px frame: the whole rectangle XOR its inside.
    HRGN frame = CreateRectRgn(0, 0, 300, 300);
    HRGN inside = CreateRectRgn(20, 20, 280, 280);
    // `inside` lies wholly within `frame`, so XOR works as a subtraction and leaves the bands 0-20
    // and 280-300 on each axis.
    CombineRgn(frame, frame, inside, RGN_XOR);
    DeleteObject(inside);
    // The window owns the region from here on, so `frame` is not deleted, unlike `inside`.
    SetWindowRgn(above, frame, TRUE);
    Fill(below, {0, 0, 300, 300}, RGB(0, 0, 255));
    Fill(above, {0, 0, 300, 300}, RGB(255, 0, 0));
    // Screen 250 is client 150, in the hole, so the blue of `below` shows; 105 is client 5, on the
    // frame, and stays red.
    EXPECT_EQ(probe->Pixel(250, 250), 0x0000FFu);
    EXPECT_EQ(probe->Pixel(105, 250), 0xFF0000u);

    probe->Click(250, 260);
    probe->Click(110, 250);
    // The click on `above` was made last, so its release also means that the earlier click on
    // `below` has been delivered.
    ASSERT_TRUE(PumpUntil([&] { return SeenBy(above, WM_LBUTTONUP).size() == 1; }));
    auto belowDown = SeenBy(below, WM_LBUTTONDOWN);
    ASSERT_EQ(belowDown.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(belowDown[0].lParam), 150);
    EXPECT_EQ(GET_Y_LPARAM(belowDown[0].lParam), 160);
    auto aboveDown = SeenBy(above, WM_LBUTTONDOWN);
    ASSERT_EQ(aboveDown.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(aboveDown[0].lParam), 10);
}

TEST_F(X11WindowTest, DrawingReachesTheScreenAtOnceAndScreenCopiesReadItBack) {
    HWND h = Popup(L"drawn", 400, 300, 200, 150);
    ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("drawn")); }));
    // A paint still pending could later cover what the test draws, so the update region must be
    // empty first.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(h, nullptr, FALSE); })) << "the first paint";
    // No message is pumped between the drawing and the reading, as in a
    // fade-out made of Sleep() steps.
    Fill(h, {0, 0, 200, 150}, RGB(0x20, 0x40, 0x60));
    // With the window at (400, 300), this box covers screen x 450-489 and y 340-359; the pixels
    // probed below follow from that.
    Fill(h, {50, 40, 90, 60}, RGB(0xF0, 0xE0, 0x10));
    EXPECT_EQ(probe->Pixel(401, 301), 0x204060u);
    EXPECT_EQ(probe->Pixel(460, 350), 0xF0E010u);
    Sleep(10);
    Fill(h, {50, 40, 90, 60}, RGB(0x10, 0x10, 0x10));
    EXPECT_EQ(probe->Pixel(460, 350), 0x101010u);

    RECT r = {440, 330, 500, 370};
    CairoSurfacePtr shot = CaptureScreenRect(r);
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), 60);
    EXPECT_EQ(x11test::PixelOf(shot.get(), 0, 0), 0xFF204060u);    // (440, 330): outside the inner box
    EXPECT_EQ(x11test::PixelOf(shot.get(), 10, 10), 0xFF101010u);  // (450, 340): its corner
    EXPECT_EQ(x11test::PixelOf(shot.get(), 49, 29), 0xFF101010u);  // (489, 359)
    EXPECT_EQ(x11test::PixelOf(shot.get(), 50, 30), 0xFF204060u);  // (490, 360): just outside

    // A copy from the screen DC into a bitmap lands in place and no further;
    // what lies off the screen comes out black.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const RECT all{0, 0, 40, 30};
    // White differs from each colour drawn on the screen, so a pixel the copy did not touch can be
    // recognised.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(mem, 10, 5, 40, 30, screen, 440, 330, SRCCOPY);  // only (10, 5)-(40, 30) of it fits
    EXPECT_EQ(GetPixel(mem, 9, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 10, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 10, 5), RGB(0x20, 0x40, 0x60));  // screen (440, 330)
    EXPECT_EQ(GetPixel(mem, 20, 15), RGB(0x10, 0x10, 0x10));  // screen (450, 340)
    EXPECT_EQ(GetPixel(mem, 39, 29), RGB(0x10, 0x10, 0x10));  // screen (469, 354)
    // A window at the screen's origin gives the first on-screen pixel a known colour, right beside
    // the part that must be black.
    HWND corner = Popup(L"corner", 0, 0, 60, 40);
    ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("corner")); }));
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(corner, nullptr, FALSE); })) << "the first paint";
    Fill(corner, {0, 0, 60, 40}, RGB(0x30, 0x90, 0x50));
    // Bitmap (x, y) comes from screen (x - 20, y - 10): column 19 and row 9 read position -1,
    // while (20, 10) reads (0, 0).
    BitBlt(mem, 0, 0, 40, 30, screen, -20, -10, SRCCOPY);  // 20 columns and 10 rows off the screen
    EXPECT_EQ(GetPixel(mem, 19, 29), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 39, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 20, 10), RGB(0x30, 0x90, 0x50));  // screen (0, 0)
    EXPECT_EQ(GetPixel(mem, 39, 29), RGB(0x30, 0x90, 0x50));
    // The bitmap must be deselected before it is deleted, and the memory DC goes after it.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(X11WindowTest, FindWindowAndAPostedMessageCrossProcesses) {
    HWND mine = Popup(L"Test Host \u00C5", 50, 600, 150, 80);
    ASSERT_NE(mine, nullptr);
    // The peer searches for this title just once and exits with 4 if it is absent, so the window
    // must be up before the peer is started.
    ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("Test Host \xC3\x85")); }));
    // The peer finds our window, posts to it, then waits for our message.
    pid_t pid = testsupport::Spawn({X11_PEER_TOOL, "Peer \xC3\x85 888", "42", "Test Host \xC3\x85"});
    ASSERT_GT(pid, 0);
    HWND peer = nullptr;
    bool found = PumpUntil([&] { return (peer = FindWindowW(nullptr, L"Peer \u00C5 888")) != nullptr; }, 5000);
    // ASSERT_TRUE leaves the test at once, so the peer is ended first; otherwise it could run on
    // until its own ten-second timer.
    if (!found) testsupport::Terminate(pid);
    ASSERT_TRUE(found);
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(mine, WM_APP + 888).empty(); }));
    Seen got = SeenBy(mine, WM_APP + 888)[0];
    EXPECT_EQ(got.wParam, 5u);
    // A negative value shows that the sign survives the trip between processes.
    EXPECT_EQ(got.lParam, -7);

    // Both parameters must be zero for the peer to exit with 42; anything else would make it 142.
    ASSERT_TRUE(PostMessageW(peer, WM_APP + 888, 0, 0));
    int status = -1;
    // WNOHANG lets the pump go on while the peer is still running: waitpid gives 0 until it has
    // ended, then its pid, and reaps it.
    ASSERT_TRUE(PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);

    // Its window went with it.
    EXPECT_TRUE(PumpUntil([&] { return FindWindowW(nullptr, L"Peer \u00C5 888") == nullptr; }));
}

}  // namespace

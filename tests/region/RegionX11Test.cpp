// The region selection overlay on a private Xvfb, driven by XTest from a
// second X connection on its own thread while the UI thread runs the
// overlay modally. Run bare and under openbox (REGION_TEST_WM=openbox):
// the overlay shows the screen as it was (the caller's hidden window's
// place showing what lay beneath), stays above a dock, has the keyboard,
// and a drag gives the rectangle and the label; Esc, a right release and a
// click without movement give nothing; afterwards nobody holds the pointer.

#include <gtest/gtest.h>

#include "KtFullScreenDlg.h"
#include "OrvaloResources.h"
#include "Subprocess.h"
#include "Watchdog.h"
#include "XvfbServer.h"
#include "core/WindowCore.h"
#include "core/WindowObject.h"
#include "x11/X11Backend.h"
#include "xutil/X11Handles.h"

#include "../x11/X11TestUtil.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace x11test;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kDockH = 40;

const uint32_t kStripes[3] = {0x1E3C5A, 0xC87828, 0x46A06E};
uint32_t DeskPixel(int x) { return kStripes[(x / 37) % 3]; }
COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t BandOver(uint32_t below) { return ~(below ^ 0xFF0000u) & 0xFFFFFFu; }

LRESULT PlainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        const LONG_PTR solid = GetWindowLongPtrW(h, GWLP_USERDATA);
        for (int x = 0; x < r.right; x += 37) {
            RECT band{x, 0, std::min<LONG>(x + 37, r.right), r.bottom};
            HBRUSH b = CreateSolidBrush(solid ? static_cast<COLORREF>(solid) : Ref(DeskPixel(x)));
            FillRect(dc, &band, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

HWND PlainWindow(const RECT& r, COLORREF solid, const wchar_t* title) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"RegionX11Plain";
        RegisterClassW(&wc);
        registered = true;
    }
    HWND h = CreateWindowExW(0, L"RegionX11Plain", title, WS_POPUP, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(solid));
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    return h;
}

Window XWindowOf(HWND h) {
    auto& b = static_cast<ktwin::X11Backend&>(ktwin::WindowCore::Get().backend());
    return b.XWindowOf(ktwin::Rec(h)->native);
}

// Pumps the UI thread until `done` or `ms` pass.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ktwin::PumpPendingMessages();
        ktwin::WindowCore::Get().backend().Wait(10);
    }
    return true;
}

// Waits on the test thread (no UI) until `done` or `ms` pass.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::atomic<Window> g_overlay{0};

class TestOverlay : public CKtFullScreenDlg {
public:
    using CKtFullScreenDlg::CKtFullScreenDlg;

protected:
    BOOL OnInitDialog() override {
        BOOL r = CKtFullScreenDlg::OnInitDialog();
        g_overlay = XWindowOf(m_hWnd);
        return r;
    }
    void PostNcDestroy() override {
        g_overlay = 0;
        CKtFullScreenDlg::PostNcDestroy();
    }
};

// The child of the root that holds `w` (a window manager's frame, or `w`).
Window TopOf(Display* d, Window w) {
    for (;;) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
        ktx11::XFreePtr<Window> owner(kids);  // only the parent is wanted
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// Whether `upper` is stacked above `lower` among the root's children.
bool StackedAbove(Probe& p, Window upper, Window lower) {
    const Window a = TopOf(p.d(), upper), b = TopOf(p.d(), lower);
    if (!a || !b) return false;
    const std::vector<Window> kids = p.TopLevels();
    const auto ia = std::find(kids.begin(), kids.end(), a), ib = std::find(kids.begin(), kids.end(), b);
    return ia != kids.end() && ib != kids.end() && ia > ib;
}

// Whether `w` is on top of every other window on the screen.
bool OnTop(Probe& p, Window w) {
    const Window top = TopOf(p.d(), w);
    if (!top) return false;
    Window last = 0;
    for (Window kid : p.TopLevels()) {
        XWindowAttributes a;
        // Windows off the screen (a window manager's helpers) do not count.
        if (XGetWindowAttributes(p.d(), kid, &a) && a.map_state == IsViewable && a.x + a.width > 0 && a.y + a.height > 0)
            last = kid;
    }
    return last == top;
}

// The whole root as 0xRRGGBB.
struct Shot {
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * kW + x]; }
};
Shot TakeShot(Display* d) {
    Shot s;
    s.px.resize(static_cast<size_t>(kW) * kH);
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, kW, kH, AllPlanes, ZPixmap);
    if (!img) return s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) s.px[static_cast<size_t>(y) * kW + x] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return s;
}

bool WindowManaged() {
    const char* wm = std::getenv("REGION_TEST_WM");
    return wm && std::string(wm) == "openbox";
}

class RegionX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        XInitThreads();
        COrvaloResources::Register();  // the overlay's template and cursor, as the program registers them
        s_xvfb = new testsupport::XvfbServer(kW, kH);
        if (!WindowManaged()) return;
        s_wm = testsupport::Spawn({"openbox", "--sm-disable"});
        // Ready once it manages a window: it has given it WM_STATE.
        Probe().WindowManagerReady();
    }
    static void TearDownTestSuite() {
        testsupport::Terminate(s_wm);
        s_wm = -1;
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        if (WindowManaged()) {
            ASSERT_GT(s_wm, 0) << "openbox did not start";
        }
        probe = std::make_unique<Probe>();
        // The desk: another program's window at the bottom of the stack,
        // its stripes a background the server paints itself.
        Display* d = probe->d();
        const int s = DefaultScreen(d);
        Pixmap stripes = XCreatePixmap(d, probe->root(), 3 * 37, 1, DefaultDepth(d, s));
        GC gc = XCreateGC(d, stripes, 0, nullptr);
        for (int i = 0; i < 3; ++i) {
            XSetForeground(d, gc, kStripes[i]);
            XFillRectangle(d, stripes, gc, i * 37, 0, 37, 1);
        }
        XFreeGC(d, gc);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixmap = stripes;
        m_desk = XCreateWindow(d, probe->root(), 0, 0, kW, kH - kDockH, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixmap, &a);
        XFreePixmap(d, stripes);
        XMapWindow(d, m_desk);
        XLowerWindow(d, m_desk);
        XSync(d, False);
        ASSERT_TRUE(WaitFor([&] { return probe->Pixel(600, 500) == DeskPixel(600); }))
            << "the desk is not on the screen";
        if (WindowManaged()) {
            // A panel along the bottom that the overlay must cover.
            Display* d = probe->d();
            m_dock = XCreateSimpleWindow(d, probe->root(), 0, kH - kDockH, kW, kDockH, 0, 0, 0x00FF00);
            Atom dockType = probe->A("_NET_WM_WINDOW_TYPE_DOCK");
            XChangeProperty(d, m_dock, probe->A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&dockType), 1);
            long strut[4] = {0, 0, 0, kDockH};
            XChangeProperty(d, m_dock, probe->A("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(strut), 4);
            XSizeHints hints{};
            hints.flags = USPosition | USSize;
            hints.x = 0, hints.y = kH - kDockH, hints.width = kW, hints.height = kDockH;
            XSetWMNormalHints(d, m_dock, &hints);
            XMapWindow(d, m_dock);
            XSync(d, False);
            ASSERT_TRUE(WaitFor([&] { return probe->Pixel(10, kH - 5) == 0x00FF00; })) << "the dock did not map";
        }
    }
    void TearDown() override {
        if (m_dock) {
            XDestroyWindow(probe->d(), m_dock);
            XSync(probe->d(), False);
        }
        if (m_desk) XDestroyWindow(probe->d(), m_desk);
        XSync(probe->d(), False);
        ktwin::PumpPendingMessages();
    }

    // Runs the overlay with `drive` on its own thread; returns its result.
    RECT Run(const std::function<void(Probe&)>& drive) {
        RECT result{};
        g_overlay = 0;
        TestOverlay dlg(&result);
        std::thread driver([&] {
            Probe p;
            // The overlay is on the screen and has the keyboard.
            if (!WaitFor([&] { return g_overlay.load() != 0 && p.Viewable(g_overlay.load()); })) {
                ADD_FAILURE() << "the overlay did not map";
            }
            if (!WaitFor([&] {
                    Window focus = 0;
                    int revert = 0;
                    XGetInputFocus(p.d(), &focus, &revert);
                    return focus == g_overlay.load();
                }))
                ADD_FAILURE() << "the overlay does not have the keyboard";
            // A window manager may still be raising it and giving it the
            // whole screen.
            if (!WaitFor([&] { return OnTop(p, g_overlay.load()); }))
                ADD_FAILURE() << "the overlay is not on top of everything";
            if (!WaitFor([&] {
                    const auto a = p.Geometry(g_overlay.load());
                    const auto b = p.Geometry(TopOf(p.d(), g_overlay.load()));
                    return a.left == 0 && a.top == 0 && a.right == kW && a.bottom == kH && b.left == 0 &&
                           b.top == 0 && b.right == kW && b.bottom == kH;
                }))
                ADD_FAILURE() << "the overlay does not cover the screen";
            drive(p);
            // Whatever went wrong above, the overlay must close.
            if (!WaitFor([&] { return g_overlay.load() == 0; }, 3000)) {
                ADD_FAILURE() << "the overlay is still open after the input";
                p.Button(1, false);
                p.Tap(XK_Escape);
            }
        });
        dlg.DoModal();
        driver.join();
        m_label = dlg.SizeLabel().GetText();
        return result;
    }

    static bool PointerFree(Display* d) {
        int r = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                             CurrentTime);
        XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return r == GrabSuccess;
    }

    static testsupport::XvfbServer* s_xvfb;
    static pid_t s_wm;
    std::unique_ptr<Probe> probe;
    Window m_desk = 0;
    Window m_dock = 0;
    CString m_label;
    testsupport::Watchdog watchdog{120, "region selection under X11"};
};
testsupport::XvfbServer* RegionX11::s_xvfb = nullptr;
pid_t RegionX11::s_wm = -1;

}  // namespace

TEST_F(RegionX11, FrozenScreenDragAndLabel) {
    // The caller's window over the desk; it takes itself out of the way
    // (size 0) just before the overlay is made.
    HWND main = PlainWindow(RECT{400, 300, 1000, 800}, RGB(255, 255, 255), L"main");
    ASSERT_TRUE(PumpUntil([&] { return probe->Pixel(600, 500) == 0xFFFFFF; }));
    const Shot before = TakeShot(probe->d());
    MoveWindow(main, 0, 0, 0, 0, TRUE);

    int frozenWrong = 0, dockShows = 0;
    bool cursorOk = false, bandSeen = false, oldBandGone = false, labelSeen = false;
    const RECT r = Run([&](Probe& p) {
        // The frozen picture is on the screen: everything as before, the
        // main window's place showing the desk. The magnifier's corner aside.
        WaitFor([&] {
            const Shot now = TakeShot(p.d());
            frozenWrong = 0;
            for (int y = 0; y < kH; y += 3)
                for (int x = 0; x < kW; x += 3) {
                    if (x < 210 && y < 300) continue;
                    const bool mainPlace = x >= 400 && x < 1000 && y >= 300 && y < 800;
                    if (now.at(x, y) != (mainPlace ? DeskPixel(x) : before.at(x, y))) ++frozenWrong;
                }
            return frozenWrong == 0;
        });
        if (m_dock) {
            // The window manager puts the overlay over the dock once it has
            // the focus; then the dock draws itself anew, unseen.
            if (!WaitFor([&] { return StackedAbove(p, g_overlay.load(), m_dock); }))
                ADD_FAILURE() << "the overlay is not stacked above the dock";
            XSetWindowBackground(p.d(), m_dock, 0xFF00FF);
            XClearWindow(p.d(), m_dock);
            XSync(p.d(), False);
            if (p.Pixel(10, kH - 5) != 0x00FF00) ++dockShows;
        }
        p.MoveTo(500, 400);
        WaitFor([&] {
            ktx11::XFreePtr<XFixesCursorImage> c(XFixesGetCursorImage(p.d()));
            if (!c) return false;
            cursorOk = c->width == 32 && c->height == 32 && c->xhot == 8 && c->yhot == 8;
            return cursorOk;
        });
        p.Button(1, true);
        p.MoveTo(450, 350);
        WaitFor([&] { return p.Pixel(475, 400) == BandOver(DeskPixel(475)); });
        p.MoveTo(300, 250);
        bandSeen = WaitFor([&] { return p.Pixel(400, 250) == BandOver(DeskPixel(400)); });
        oldBandGone = p.Pixel(475, 350) == DeskPixel(475) && p.Pixel(450, 380) == DeskPixel(450);
        labelSeen = WaitFor([&] {
            for (Window kid : p.TopLevels()) {
                XWindowAttributes a;
                if (XGetWindowAttributes(p.d(), kid, &a) && a.map_state == IsViewable && a.x == 310 && a.y == 270 &&
                    a.width < 200)
                    return true;
            }
            return false;
        });
        p.Button(1, false);
    });
    EXPECT_EQ(frozenWrong, 0) << "pixels of the overlay that differ from the screen before it";
    EXPECT_EQ(dockShows, 0) << "the dock shows through the overlay";
    EXPECT_TRUE(cursorOk) << "the 32 x 32 cross-hair cursor with its hot spot at (8, 8)";
    EXPECT_TRUE(bandSeen) << "the band";
    EXPECT_TRUE(oldBandGone) << "the previous band was not taken off";
    EXPECT_TRUE(labelSeen) << "the size label at (310, 270)";
    EXPECT_EQ(m_label, CString(L"200 x 150"));
    EXPECT_EQ(r.left, 500);
    EXPECT_EQ(r.top, 400);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 250);
    EXPECT_TRUE(PointerFree(probe->d())) << "a pointer grab outlived the overlay";
    DestroyWindow(main);
}

TEST_F(RegionX11, CancelsGiveNothingAndFreeThePointer) {
    struct Case {
        const char* name;
        std::function<void(Probe&)> drive;
    };
    const Case cases[] = {
        {"Esc during a drag",
         [](Probe& p) {
             p.MoveTo(500, 400);
             p.Button(1, true);
             p.MoveTo(300, 250);
             EXPECT_TRUE(WaitFor([&] { return p.Pixel(400, 250) == BandOver(DeskPixel(400)); })) << "no band";
             p.Tap(XK_Escape);
             p.Button(1, false);
         }},
        {"right release during a drag",
         [](Probe& p) {
             p.MoveTo(500, 400);
             p.Button(1, true);
             p.MoveTo(300, 250);
             EXPECT_TRUE(WaitFor([&] { return p.Pixel(400, 250) == BandOver(DeskPixel(400)); })) << "no band";
             p.Button(3, true);
             p.Button(3, false);
             p.Button(1, false);
         }},
        {"click without movement",
         [](Probe& p) {
             p.MoveTo(500, 400);
             p.Button(1, true);
             p.Button(1, false);
         }},
    };
    for (const Case& c : cases) {
        const RECT r = Run(c.drive);
        EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
            << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_TRUE(PointerFree(probe->d())) << c.name << ": a pointer grab outlived the overlay";
    }
}

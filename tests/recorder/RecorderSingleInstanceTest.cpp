// The real recorder under a private X server: it shows its 606 x 500
// "Orvalo" window centred; a second start (with or without arguments)
// restores and raises the first window and ends at once without a window
// of its own; the lock dies with the process; the window manager's close
// ends the program cleanly.

#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& cond, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

// Exit code of `pid` if it ends within `ms`, else -2 (still running).
int WaitExit(pid_t pid, int ms) {
    int status = 0;
    int code = -2;
    WaitFor(
        [&] {
            if (waitpid(pid, &status, WNOHANG) != pid) return false;
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        ms);
    return code;
}

class X {
public:
    X() : d(XOpenDisplay(nullptr)) {}
    ~X() {
        if (d) XCloseDisplay(d);
    }
    Display* d;

    std::string Title(Window w) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &after, &data) == Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), n);
            XFree(data);
        } else {
            char* name = nullptr;
            if (XFetchName(d, w, &name) && name) {
                title = name;
                XFree(name);
            }
        }
        return title;
    }
    // Top-levels bottom to top.
    std::vector<Window> TopLevels() {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
            out.assign(kids, kids + n);
            XFree(kids);
        }
        return out;
    }
    std::vector<Window> Named(const std::string& title) {
        std::vector<Window> out;
        for (Window w : TopLevels())
            if (Title(w) == title) out.push_back(w);
        return out;
    }
    bool Mapped(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    XRectangle Geometry(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
                          static_cast<unsigned short>(a.height)};
    }
    // 0xRRGGBB of the screen at (px, py).
    unsigned long Pixel(int px, int py) {
        XImage* img = XGetImage(d, DefaultRootWindow(d), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!img) return ~0ul;
        const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    // Windows mapped since the last call (MapNotify on the root).
    std::vector<Window> NewlyMapped() {
        std::vector<Window> out;
        XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) out.push_back(e.xmap.window);
        }
        return out;
    }
};

class RecorderSingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("KTWIN_BACKEND");
        // The lock lives in $XDG_RUNTIME_DIR: keep it private to this test.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ASSERT_TRUE(xvfb.ok());
        // A temporary copy of the program folder.
        ASSERT_EQ(0, testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}));
        program = folder / "orvalo";
        // A scheme of our own, so the window colour shows that the scheme
        // beside the program was loaded: RGB(10, 120, 200).
        std::ofstream(folder / "skin/uicolors/UIColors.uic", std::ios::trunc)
            << "<c selID=\"1\"><s nID=\"1\" clrDlgBK=\"" << (10 + 120 * 256 + 200 * 65536)
            << "\" clrDlgEdge=\"0\" clrCtrlBK=\"0\" clrText=\"0\"/></c>";
    }
    void TearDown() override {
        for (pid_t p : started) testsupport::Terminate(p, 500);
    }
    pid_t Start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), program);
        const pid_t pid = testsupport::Spawn(args);
        if (pid > 0) started.push_back(pid);
        return pid;
    }
    void Forget(pid_t pid) { started.erase(std::remove(started.begin(), started.end(), pid), started.end()); }

    testsupport::Watchdog dog{90, "single instance"};
    testsupport::TempDir runtime;
    testsupport::TempDir folder;
    testsupport::XvfbServer xvfb{1920, 1080};
    std::string program;
    std::vector<pid_t> started;
};

TEST_F(RecorderSingleInstance, SecondStartRaisesTheFirstWindowAndEnds) {
    X x;
    ASSERT_NE(nullptr, x.d);

    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return x.Named("Orvalo").size() == 1 && x.Mapped(x.Named("Orvalo")[0]); }, 20000))
        << "the first recorder never showed its window";
    const Window mainWin = x.Named("Orvalo")[0];
    const XRectangle g = x.Geometry(mainWin);
    EXPECT_EQ(606, g.width);
    EXPECT_EQ(500, g.height);
    EXPECT_EQ((1920 - 606) / 2, g.x);
    EXPECT_EQ((1080 - 500) / 2, g.y);
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(g.x + 300, g.y + 250) == 0x0A78C8; }, 5000))
        << std::hex << x.Pixel(g.x + 300, g.y + 250);

    // Hide the first window (as the tray does) and cover its place with
    // another client's window.
    XUnmapWindow(x.d, mainWin);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window cover = XCreateWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attrs);
    XMapRaised(x.d, cover);
    XSync(x.d, False);
    ASSERT_TRUE(WaitFor([&] { return !x.Mapped(mainWin); }, 5000));
    XSelectInput(x.d, DefaultRootWindow(x.d), SubstructureNotifyMask);
    x.NewlyMapped();

    // Arguments change nothing.
    const pid_t second = Start({"--ignored", "argument"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(0, WaitExit(second, 15000)) << "the second start did not end at once";
    Forget(second);

    // The first window is shown again and above the cover; the second
    // process mapped nothing else.
    ASSERT_TRUE(WaitFor([&] { return x.Mapped(mainWin); }, 5000));
    const auto stack = x.TopLevels();
    const auto posMain = std::find(stack.begin(), stack.end(), mainWin);
    const auto posCover = std::find(stack.begin(), stack.end(), cover);
    EXPECT_GT(posMain, posCover) << "the first window was not raised";
    for (Window w : x.NewlyMapped()) EXPECT_EQ(mainWin, w) << "another window was mapped: " << x.Title(w);
    EXPECT_EQ(1u, x.Named("Orvalo").size());
    EXPECT_EQ(-2, WaitExit(first, 0)) << "the first recorder ended";
    XDestroyWindow(x.d, cover);
    XSync(x.d, False);

    // The lock goes with its process, even one killed outright.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    Forget(first);
    ASSERT_TRUE(WaitFor([&] { return x.Named("Orvalo").empty(); }, 5000));
    const pid_t third = Start();
    ASSERT_TRUE(WaitFor([&] { return x.Named("Orvalo").size() == 1 && x.Mapped(x.Named("Orvalo")[0]); }, 20000))
        << "a new start after the first ended did not show its window";

    // The window manager's close ends the program cleanly.
    const Window w3 = x.Named("Orvalo")[0];
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w3;
    e.xclient.message_type = XInternAtom(x.d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.d, w3, False, NoEventMask, &e);
    XSync(x.d, False);
    EXPECT_EQ(0, WaitExit(third, 15000)) << "the recorder did not end after its window was closed";
    Forget(third);
    EXPECT_TRUE(x.Named("Orvalo").empty());
}

}  // namespace

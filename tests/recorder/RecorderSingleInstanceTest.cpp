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
#include "XProbe.h"

#include <X11/Xatom.h>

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

using Probe = testsupport::XProbe;

// The root's children titled `title`.
std::vector<Window> Named(Probe& x, const std::string& title) {
    std::vector<Window> out;
    for (Window w : x.TopLevels())
        if (x.Title(w) == title) out.push_back(w);
    return out;
}

// Windows mapped since the last call (MapNotify on the root, once selected).
std::vector<Window> NewlyMapped(Probe& x) {
    std::vector<Window> out;
    XSync(x.d(), False);
    while (XPending(x.d())) {
        XEvent e;
        XNextEvent(x.d(), &e);
        if (e.type == MapNotify) out.push_back(e.xmap.window);
    }
    return out;
}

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
    Probe x;
    ASSERT_TRUE(x.ok());

    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return Named(x, "Orvalo").size() == 1 && x.Viewable(Named(x, "Orvalo")[0]); }, 20000))
        << "the first recorder never showed its window";
    const Window mainWin = Named(x, "Orvalo")[0];
    const Probe::Rect g = x.Geometry(mainWin);
    EXPECT_EQ(606, g.right - g.left);
    EXPECT_EQ(500, g.bottom - g.top);
    EXPECT_EQ((1920 - 606) / 2, g.left);
    EXPECT_EQ((1080 - 500) / 2, g.top);
    EXPECT_TRUE(WaitFor([&] { return x.Pixel(g.left + 300, g.top + 250) == 0x0A78C8; }, 5000))
        << std::hex << x.Pixel(g.left + 300, g.top + 250);

    // Hide the first window (as the tray does) and cover its place with
    // another client's window.
    XUnmapWindow(x.d(), mainWin);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window cover = XCreateWindow(x.d(), x.root(), 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attrs);
    XMapRaised(x.d(), cover);
    XSync(x.d(), False);
    ASSERT_TRUE(WaitFor([&] { return !x.Viewable(mainWin); }, 5000));
    XSelectInput(x.d(), x.root(), SubstructureNotifyMask);
    NewlyMapped(x);

    // Arguments change nothing.
    const pid_t second = Start({"--ignored", "argument"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(0, WaitExit(second, 15000)) << "the second start did not end at once";
    Forget(second);

    // The first window is shown again and above the cover; the second
    // process mapped nothing else.
    ASSERT_TRUE(WaitFor([&] { return x.Viewable(mainWin); }, 5000));
    const auto stack = x.TopLevels();
    const auto posMain = std::find(stack.begin(), stack.end(), mainWin);
    const auto posCover = std::find(stack.begin(), stack.end(), cover);
    EXPECT_GT(posMain, posCover) << "the first window was not raised";
    for (Window w : NewlyMapped(x)) EXPECT_EQ(mainWin, w) << "another window was mapped: " << x.Title(w);
    EXPECT_EQ(1u, Named(x, "Orvalo").size());
    EXPECT_EQ(-2, WaitExit(first, 0)) << "the first recorder ended";
    XDestroyWindow(x.d(), cover);
    XSync(x.d(), False);

    // The lock goes with its process, even one killed outright.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    Forget(first);
    ASSERT_TRUE(WaitFor([&] { return Named(x, "Orvalo").empty(); }, 5000));
    const pid_t third = Start();
    ASSERT_TRUE(WaitFor([&] { return Named(x, "Orvalo").size() == 1 && x.Viewable(Named(x, "Orvalo")[0]); }, 20000))
        << "a new start after the first ended did not show its window";

    // The window manager's close ends the program cleanly.
    const Window w3 = Named(x, "Orvalo")[0];
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w3;
    e.xclient.message_type = XInternAtom(x.d(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.d(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.d(), w3, False, NoEventMask, &e);
    XSync(x.d(), False);
    EXPECT_EQ(0, WaitExit(third, 15000)) << "the recorder did not end after its window was closed";
    Forget(third);
    EXPECT_TRUE(Named(x, "Orvalo").empty());
}

}  // namespace

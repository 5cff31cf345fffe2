// Tray icons on the X11 backend under a private Xvfb, docked into our test
// tray: size, name, picture and hover tip of the icon window; real (XTest)
// clicks arriving as the callback message; docking into a tray that starts
// late or restarts; a tray with a 32-bit visual.

#include <gtest/gtest.h>

#include "Windows.h"
#include "Subprocess.h"
#include "TrayHostProcess.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "XvfbServer.h"
#include "X11TestUtil.h"

#include <cairo.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr UINT kCallback = WM_APP + 111;
// The lParam of each callback message, which holds the mouse event. Proc adds to it during pumping
// and SetUp empties it.
std::vector<LPARAM> g_events;

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kCallback) {
        g_events.push_back(l);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

using testsupport::PumpFor;
using testsupport::PumpUntil;

// An icon of one opaque colour (0xRRGGBB); the icon keeps its own copy.
HICON SolidIcon(uint32_t rgb) { return CreateIconFromSurfaces(testsupport::SolidPicture(32, 32, rgb).get(), nullptr); }

// Compares red, green and blue separately and allows each to differ by 8, since a picture may be
// scaled or blended on its way to the screen. 0xFA0500 is near 0xFF0000 (differences 5, 5 and 0),
// 0xF00000 is not (15). The top byte is ignored.
bool Near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > 8) return false;
    }
    return true;
}

class TrayX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One server serves the whole suite. It must come before the first window and probe,
        // because its constructor sets the $DISPLAY they connect to.
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"TrayX11Owner";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        // A server that failed to start is reported here, in each test, before anything tries to
        // use the display.
        ASSERT_TRUE(s_xvfb->ok());
        // A fresh connection per test, separate from the one the icons are made on, so it sees
        // what any other client would see.
        probe = std::make_unique<x11test::Probe>();
        owner = CreateWindowExW(0, L"TrayX11Owner", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
        red = SolidIcon(0xFF0000);
        blue = SolidIcon(0x0000FF);
        g_events.clear();
    }
    void TearDown() override {
        NOTIFYICONDATAW d = Data(L"");
        // Not checked, since the first test deletes its icon itself. The tray started by a test is
        // a local of the test body, so it has already ended by now.
        Shell_NotifyIconW(NIM_DELETE, &d);
        DestroyWindow(owner);
        DestroyIcon(red);
        DestroyIcon(blue);
        // Lets what the deletions left in the queue run before the next test starts.
        PumpFor(20);
    }
    // By default all three parts are flagged, so a modify built this way replaces the picture as
    // well as the tip. The number is the same throughout, so all calls in a test concern one icon.
    NOTIFYICONDATAW Data(const wchar_t* tip, HICON icon = nullptr, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP) {
        NOTIFYICONDATAW d;
        d.cbSize = sizeof d;
        d.hWnd = owner;
        d.uID = 128;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon;
        wcsncpy(d.szTip, tip, 127);
        return d;
    }
    std::unique_ptr<testsupport::TrayHostProcess> StartTray(std::vector<std::string> args = {}) {
        auto tray = std::make_unique<testsupport::TrayHostProcess>(KT_TRAY_HOST, args);
        // Pumps while it waits, so the backend can react to the new tray in the meantime.
        EXPECT_TRUE(PumpUntil([&] { return tray->Ready(); })) << "the test tray did not start";
        return tray;
    }
    // The icon window docked into `tray` (waits for it).
    testsupport::TrayHostProcess::Docked WaitDocked(const testsupport::TrayHostProcess& tray) {
        testsupport::TrayHostProcess::Docked d;
        // The result is dropped: callers check the window for 0 instead. If time runs out after
        // docking, d still names the icon docked last, even if it was never seen mapped.
        PumpUntil([&] {
            auto all = tray.DockedIcons();
            if (all.empty()) return false;
            d = all.back();
            return probe->Viewable(d.window);
        });
        return d;
    }
    uint32_t CentrePixel(unsigned long window) {
        // The middle is far from any edge or padding: an icon from x = 100 to 124 is read at 112.
        auto r = probe->Geometry(window);
        return probe->Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    static testsupport::XvfbServer* s_xvfb;
    std::unique_ptr<x11test::Probe> probe;
    HWND owner = nullptr;
    HICON red = nullptr, blue = nullptr;
    // A member of the fixture, so each test gets its own and time spent in one test does not count
    // against the next.
    testsupport::Watchdog watchdog{90, "tray x11 test"};
};
testsupport::XvfbServer* TrayX11Test::s_xvfb = nullptr;

TEST_F(TrayX11Test, IconDocksUnsqueezedShowsPictureAndTipAndTakesClicks) {
    auto tray = StartTray({"--slot", "16"});  // a tray that would make icons 16 x 16
    NOTIFYICONDATAW d = Data(L"Capture Ready", red);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    auto icon = WaitDocked(*tray);
    ASSERT_NE(icon.window, 0ul);
    // The test tray takes the larger of its slot and the icon's own size. With a slot of 16, a
    // result of 22 or more shows that the icon window itself asked for it.
    EXPECT_GE(icon.width, 22);
    EXPECT_GE(icon.height, 22);
    EXPECT_EQ(probe->Text(icon.window, "_NET_WM_NAME"), "Capture Ready");
    // The window can be mapped before it is painted, so the colour is polled instead of read once.
    EXPECT_TRUE(PumpUntil([&] { return Near(CentrePixel(icon.window), 0xFF0000); }))
        << std::hex << CentrePixel(icon.window);

    d = Data(L"00:00:01", blue);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_TRUE(PumpUntil([&] { return Near(CentrePixel(icon.window), 0x0000FF); }));
    EXPECT_TRUE(PumpUntil([&] { return probe->Text(icon.window, "_NET_WM_NAME") == "00:00:01"; }));

    // Hovering shows the tip in a window of its own; leaving hides it.
    auto r = probe->Geometry(icon.window);
    // Finds tips by their window type and counts only mapped ones, so a tip window that is kept
    // but hidden counts as gone. The type list is checked for being empty before its first item is
    // read.
    auto tipWindows = [&] {
        std::vector<Window> found;
        for (Window w : probe->TopLevels()) {
            auto type = probe->Longs(w, "_NET_WM_WINDOW_TYPE");
            if (!type.empty() && type[0] == probe->A("_NET_WM_WINDOW_TYPE_TOOLTIP") && probe->Viewable(w))
                found.push_back(w);
        }
        return found;
    };
    probe->MoveTo(r.left + 5, r.top + 5);
    EXPECT_TRUE(PumpUntil([&] { return tipWindows().size() == 1; }));
    // The top left corner, well away from the strip at the bottom right.
    probe->MoveTo(10, 10);
    EXPECT_TRUE(PumpUntil([&] { return tipWindows().empty(); }));

    // X numbers the left button 1 and the right button 3.
    probe->Click(r.left + 5, r.top + 5, 1);
    probe->Click(r.left + 5, r.top + 5, 3);
    // Waits for at least four messages, then compares the whole list, so a surplus or misplaced
    // message that has arrived fails too.
    ASSERT_TRUE(PumpUntil([&] { return g_events.size() >= 4; }));
    EXPECT_EQ(g_events, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    // The tray hears of the deletion through the icon window being destroyed or leaving it, so
    // this too takes a while.
    EXPECT_TRUE(PumpUntil([&] { return tray->DockedIcons().empty(); }));
}

TEST_F(TrayX11Test, IconWaitsForATrayAndDocksAgainAfterTheTrayRestarts) {
    NOTIFYICONDATAW d = Data(L"Capture Ready", red);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d)) << "no tray is no failure";
    d = Data(L"Paused", blue);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    // Gives the backend time to run with an icon and no tray before one appears.
    PumpFor(50);

    auto tray = StartTray();
    auto first = WaitDocked(*tray);
    ASSERT_NE(first.window, 0ul) << "the icon docks into a tray that starts after it";
    // The name and colour are those of the modify made before any tray ran, so docking uses the
    // current state and not the one first added.
    EXPECT_EQ(probe->Text(first.window, "_NET_WM_NAME"), "Paused");
    EXPECT_TRUE(PumpUntil([&] { return Near(CentrePixel(first.window), 0x0000FF); }));

    // Ends the tray process while the icon still exists on the program's side.
    tray.reset();
    // The old icon window goes (or at least is no longer seen) with its tray.
    EXPECT_TRUE(PumpUntil([&] { return !probe->Viewable(first.window); }));
    auto again = StartTray();
    auto second = WaitDocked(*again);
    ASSERT_NE(second.window, 0ul) << "the icon docks into the next tray";
    // A new host process starts its count afresh, so 1 means that the icon docked once and did not
    // ask repeatedly.
    EXPECT_EQ(again->DockCount(), 1);
    auto r = probe->Geometry(second.window);
    probe->Click(r.left + 3, r.top + 3, 1);
    // One click gives a press and a release. It shows that the new icon window is still tied to
    // the same callback.
    EXPECT_TRUE(PumpUntil([&] { return g_events.size() >= 2; }));
}

TEST_F(TrayX11Test, ATrayWithA32BitVisualGetsAnIconInThatVisual) {
    auto tray = StartTray({"--argb"});
    NOTIFYICONDATAW d = Data(L"Capture Ready", red);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    auto icon = WaitDocked(*tray);
    ASSERT_NE(icon.window, 0ul);
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(probe->d(), icon.window, &attrs));
    // The depth is read from the server, since a matching colour alone would not tell a 32-bit
    // window from a 24-bit one.
    EXPECT_EQ(attrs.depth, 32);
    EXPECT_TRUE(PumpUntil([&] { return Near(CentrePixel(icon.window), 0xFF0000); }))
        << std::hex << CentrePixel(icon.window);
}

}  // namespace

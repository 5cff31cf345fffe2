// The real recorder under Xvfb and PulseAudio with the engine's test
// devices, as a user meets it, with our test tray and a stand-in host
// editor in another process: the tray icon and its clicks, the tray menu's
// Stop, F12 and F11 from any window, the blinking frame around a recorded
// custom area, and the hand-over when the recorder ends.

#include "RecorderE2EFixture.h"
#include "FileLines.h"

#include "TrayHostProcess.h"

#include <X11/keysym.h>

#include <regex>

namespace {

constexpr At kExit{568, 475};

using testsupport::FileLines;

// The hand-over bytes of `path` (ASCII here) as lower-case hex: UTF-16LE
// and a zero unit.
std::string HandoverHex(const std::string& path) {
    std::string hex;
    char four[5];
    for (unsigned char c : path) {
        std::snprintf(four, sizeof four, "%02x00", c);
        hex += four;
    }
    return hex + "0000";
}

class RecorderTrayE2E : public RecorderE2E {
protected:
    void SetUp() override {
        RecorderE2E::SetUp();
        output = home / "new.avi";  // the default output file
        handover = folder / "tmp/ktcapout.dat";
    }
    void StartTray() {
        tray = std::make_unique<testsupport::TrayHostProcess>(KT_TRAY_HOST);
        ASSERT_TRUE(WaitFor([&] { return tray->Ready(); }, 5000)) << "the test tray did not start";
    }
    Window TrayIcon() {
        auto docked = tray ? tray->DockedIcons() : std::vector<testsupport::TrayHostProcess::Docked>{};
        return docked.empty() ? 0 : static_cast<Window>(docked.back().window);
    }
    std::string TrayTip() { return TrayIcon() ? x.Text(TrayIcon(), "_NET_WM_NAME") : std::string(); }
    bool TipIsTime() { return std::regex_match(TrayTip(), std::regex(R"(\d\d:\d\d:\d\d)")); }
    void ClickTray(unsigned button) {
        const auto g = x.Geometry(TrayIcon());
        x.Click((g.left + g.right) / 2, (g.top + g.bottom) / 2, button);
    }
    // Starts a screen recording: the window goes away.
    void StartScreenRecording() {
        Click(kStart);
        ASSERT_TRUE(WaitFor([&] { return !Mapped(); }, 10000)) << "a screen recording hides the window";
        startedAt = Clock::now();
    }
    double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
    // Opens the tray menu and clicks its item `index` (items 25 pixels high,
    // 3 pixels below the menu window's top edge).
    bool ChooseTrayMenuItem(int index) {
        XSelectInput(x.d(), x.root(), SubstructureNotifyMask);
        XSync(x.d(), False);
        while (XPending(x.d())) {
            XEvent e;
            XNextEvent(x.d(), &e);
        }
        ClickTray(3);
        Window menu = 0;
        const bool opened = WaitFor(
            [&] {
                while (XPending(x.d())) {
                    XEvent e;
                    XNextEvent(x.d(), &e);
                    if (e.type != MapNotify) continue;
                    const auto g = x.Geometry(e.xmap.window);
                    const int w = g.right - g.left, h = g.bottom - g.top;
                    // The menu is about 86 pixels high; its shadow 4 more.
                    if (h >= 70 && h <= 100 && w < 400 &&
                        (!menu || w < x.Geometry(menu).right - x.Geometry(menu).left))
                        menu = e.xmap.window;
                }
                return menu && x.Viewable(menu);
            },
            5000);
        XSelectInput(x.d(), x.root(), NoEventMask);
        if (!opened || !WaitFor([&] { return x.Opaque(menu); }, 3000)) return false;
        const auto g = x.Geometry(menu);
        x.Click(g.left + 30, g.top + 3 + 25 * index + 12);
        return WaitFor([&] { return !x.Viewable(menu); }, 3000);
    }
    double VideoSeconds(const std::string& file) {
        const auto streams = Finished(file, "video");
        const auto* v = enginetest::Find(streams, "video");
        return v ? v->duration : -1;
    }
    int WaitExit(pid_t p, int ms) {
        int status = 0, code = -2;
        WaitFor(
            [&] {
                if (waitpid(p, &status, WNOHANG) != p) return false;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            },
            ms);
        return code;
    }

    std::unique_ptr<testsupport::TrayHostProcess> tray;
    std::string output, handover;
    Clock::time_point startedAt;
};

TEST_F(RecorderTrayE2E, TrayClicksHideAndShowAndTheMenuStopsAScreenRecording) {
    ASSERT_NO_FATAL_FAILURE(StartTray());
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(WaitFor([&] { return TrayIcon() && x.Viewable(TrayIcon()); }, 10000)) << "no icon docked";
    const auto docked = tray->DockedIcons().back();
    EXPECT_GE(docked.width, 22);
    EXPECT_GE(docked.height, 22);
    EXPECT_EQ(TrayTip(), "Capture Ready");

    ClickTray(1);
    EXPECT_TRUE(WaitFor([&] { return !Mapped(); }, 5000)) << "a left click hides the window";
    ClickTray(1);
    EXPECT_TRUE(WaitFor([&] { return x.Opaque(win); }, 5000)) << "a second one shows it";

    ASSERT_NO_FATAL_FAILURE(StartScreenRecording());
    EXPECT_TRUE(WaitFor([&] { return TipIsTime(); }, 5000)) << "the tip shows the elapsed time: " << TrayTip();
    ASSERT_TRUE(WaitFor([&] { return Since(startedAt) > 1.5; }, 5000));
    ASSERT_TRUE(ChooseTrayMenuItem(1)) << "the tray menu did not open";
    EXPECT_TRUE(WaitFor([&] { return Mapped(); }, 10000)) << "Stop brings the window back";
    EXPECT_TRUE(WaitFor([&] { return TrayTip() == "Capture Ready"; }, 5000)) << TrayTip();
    EXPECT_GT(VideoSeconds(output), 0.5);
}

TEST_F(RecorderTrayE2E, F12AndF11CutThePauseOutAndTheAreaFrameBlinks) {
    ASSERT_NO_FATAL_FAILURE(StartTray());
    ASSERT_NO_FATAL_FAILURE(Launch());
    // "Custom Area" with the edits' first values: 320 x 240 at (0, 0).
    Click(kCustomArea);
    ASSERT_NO_FATAL_FAILURE(StartScreenRecording());

    // The frame: 2 pixels outside the rectangle, shown and hidden in turn.
    auto frame = [&]() -> Window {
        for (Window w : x.TopLevels()) {
            const auto g = x.Geometry(w);
            if (g.left == -2 && g.top == -2 && g.right == 322 && g.bottom == 242) return w;
        }
        return 0;
    };
    int changes = 0;
    bool last = false, seenShown = false;
    WaitFor(
        [&] {
            const Window f = frame();
            const bool shown = f && x.Viewable(f);
            seenShown |= shown;
            if (shown != last) ++changes;
            last = shown;
            return changes >= 4;
        },
        6000);
    EXPECT_TRUE(seenShown) << "no frame at (-2, -2), 324 x 244";
    EXPECT_GE(changes, 4) << "the frame does not blink";

    // F12 from whatever window has the focus: paused.
    x.Tap(XK_F12);
    ASSERT_TRUE(WaitFor([&] { return TrayTip() == "Paused"; }, 5000)) << TrayTip();
    const auto pausedAt = Clock::now();
    // The pause lasts two seconds of wall time; F12 again changes nothing.
    x.Tap(XK_F12);
    EXPECT_FALSE(WaitFor([&] { return TrayTip() != "Paused"; }, 2000)) << TrayTip();
    x.Tap(XK_F11);
    EXPECT_TRUE(WaitFor([&] { return TrayTip() != "Paused"; }, 5000)) << "F11 resumes";
    const double pausedFor = Since(pausedAt);
    ASSERT_TRUE(WaitFor([&] { return Since(startedAt) > pausedFor + 3; }, 10000));
    ASSERT_TRUE(ChooseTrayMenuItem(1));
    ASSERT_TRUE(WaitFor([&] { return Mapped(); }, 10000));
    const double wall = Since(startedAt);
    const Window f = frame();
    EXPECT_FALSE(f && x.Viewable(f)) << "Stop hides the frame";

    const double recorded = VideoSeconds(output);
    EXPECT_GT(recorded, 1.0);
    // The pause lasted at least two seconds; the tip shows the resume only
    // at the next blink, so `pausedFor` may be up to half a second long.
    EXPECT_LT(recorded, wall - 1.5) << "the paused time is cut out (wall " << wall << " s, paused about " << pausedFor
                                    << " s)";
}

TEST_F(RecorderTrayE2E, ExitHandsTheRecordingToAHostInAnotherProcess) {
    const std::string log = home / "host.log";
    const pid_t host = testsupport::Spawn({KT_HOST_STANDIN, log, handover, "--hidden"});
    ASSERT_GT(host, 0);
    ASSERT_TRUE(WaitFor([&] { return !FileLines(log).empty(); }, 10000));
    const Window hostWindow = x.Titled("Tellara Studio");
    ASSERT_NE(hostWindow, 0u);
    EXPECT_FALSE(x.Viewable(hostWindow));

    ASSERT_NO_FATAL_FAILURE(StartTray());
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(WaitFor([&] { return TrayIcon() != 0; }, 10000));
    ASSERT_NO_FATAL_FAILURE(StartScreenRecording());
    ASSERT_TRUE(WaitFor([&] { return Since(startedAt) > 1.5; }, 5000));
    ASSERT_TRUE(ChooseTrayMenuItem(1));
    ASSERT_TRUE(WaitFor([&] { return x.Opaque(win); }, 10000));
    Click(kExit);

    EXPECT_EQ(WaitExit(pid, 15000), 0) << "the recorder ends";
    pid = -1;
    ASSERT_TRUE(WaitFor([&] { return FileLines(log).size() >= 2; }, 5000)) << "the host was not told";
    EXPECT_EQ(FileLines(log)[1], "33656 0 0 " + HandoverHex(output)) << "the file was whole when the message came";
    EXPECT_TRUE(x.Viewable(hostWindow)) << "the host is shown again";
    EXPECT_GT(VideoSeconds(output), 0.5) << "the file handed over is a finished recording";
    testsupport::Terminate(host);
}

TEST_F(RecorderTrayE2E, WithoutTrayOrHostItRecordsAndEndsWithNoHandOver) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(StartScreenRecording());
    ASSERT_TRUE(WaitFor([&] { return Since(startedAt) > 1.5; }, 5000));
    ASSERT_NO_FATAL_FAILURE(Restore());
    Click(kStop);
    EXPECT_GT(VideoSeconds(output), 0.5);
    Click(kExit);
    EXPECT_EQ(WaitExit(pid, 15000), 0);
    pid = -1;
    EXPECT_EQ(FileSize(handover), -1) << "no host: no hand-over file";
}

}  // namespace

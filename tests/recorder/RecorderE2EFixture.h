#pragma once
// The end-to-end fixture of the real recorder: a private X server and
// PulseAudio daemon for the test program, a copy of the program folder,
// the engine's test devices, and a user's clicks and keys through XTest at
// the main window's control positions. Shared by the recorder's end-to-end
// test programs.

#include <gtest/gtest.h>

#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"
// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include "X11TestUtil.h"

#include <X11/XKBlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// Control positions in the main window (client coordinates, centres).
struct At {
    int x, y;
};
constexpr At kTabVideo{220, 62};
constexpr At kTabAudio{360, 62};
constexpr At kCustomArea{195, 101};
constexpr At kAreaX{301, 102};
constexpr At kAreaY{371, 102};
constexpr At kAreaWidth{466, 102};
constexpr At kAreaHeight{566, 102};
constexpr At kOutputFile{300, 429};
constexpr At kStart{438, 475};
constexpr At kStop{503, 475};
// Audio mode: the input device combo (109, 130, 377 x 22); the output format combo (109, 268, 100 x 22).
constexpr At kAudioDevice{300, 141};
constexpr At kAudioFormat{159, 279};
constexpr int kComboTop = 130, kComboHeight = 22, kFormatTop = 268;

bool WaitFor(const std::function<bool()>& cond, int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return cond();
}

// A deliberate wall-clock wait: the time itself is what the test is about
// (the length of a recording, a pause inside it, a span in which nothing
// may happen). Every other wait is for a state, through WaitFor.
void LetTimePass(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// An override-redirect window of one colour, for a known picture on screen.
class ColourWindow {
public:
    ColourWindow(x11test::Probe& x, int left, int top, int w, int h, unsigned long rgb) : m_d(x.d()) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = rgb;  // 24-bit TrueColor: the pixel is 0xRRGGBB
        m_w = XCreateWindow(m_d, x.root(), left, top, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(m_d, m_w);
        XSync(m_d, False);
    }
    ~ColourWindow() {
        XDestroyWindow(m_d, m_w);
        XSync(m_d, False);
    }

private:
    Display* m_d;
    Window m_w;
};

class RecorderE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServers(kScreenW, kScreenH); }
    static void TearDownTestSuite() {
        if (s_wm > 0) testsupport::Terminate(s_wm, 3000);
        s_wm = -1;
        delete s_pulse;
        delete s_xvfb;
        s_pulse = nullptr;
        s_xvfb = nullptr;
    }
    // The suite's X server of w x h and its sound server; a suite of its own
    // screen size calls this from its own SetUpTestSuite. With
    // REGION_TEST_WM=openbox the suite runs under openbox.
    static void StartServers(int w, int h) {
        // Windows come and go while the test walks the tree (message boxes
        // closing): a request about a window just destroyed is no failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        s_xvfb = new testsupport::XvfbServer(w, h);
        s_pulse = new testsupport::PulseServer();
        if (UnderWindowManager() && s_xvfb->ok()) {
            s_wm = testsupport::Spawn({"openbox", "--sm-disable"});
            x11test::Probe probe;
            WaitFor([&] { return !probe.Longs(probe.root(), "_NET_SUPPORTING_WM_CHECK").empty(); }, 10000);
        }
    }
    static bool UnderWindowManager() {
        const char* wm = std::getenv("REGION_TEST_WM");
        return wm && std::string(wm) == "openbox";
    }

    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        ASSERT_TRUE(s_pulse->ok());
        if (UnderWindowManager()) {
            ASSERT_GT(s_wm, 0) << "openbox did not start";
        }
        unsetenv("KTWIN_BACKEND");
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        ASSERT_EQ(0, testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}));
        ASSERT_NE(nullptr, x.d());
    }
    void TearDown() override {
        if (pid > 0) testsupport::Terminate(pid, 3000);
    }

    // Starts the recorder and waits until its window is up and timer 1
    // has filled the lists (the frame-rate combo shows its "15").
    void Launch() {
        pid = testsupport::Spawn({folder / "orvalo"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor([&] { return (win = x.Titled("Orvalo", true)) != 0; }, 20000))
            << "the main window never showed";
        // A window manager may place the window after it is mapped: the
        // origin is taken once it has the keyboard.
        ASSERT_TRUE(WaitFor(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(x.d(), &focus, &revert);
                return focus == win;
            },
            10000))
            << "the main window did not get the keyboard";
        const auto g = x.Geometry(win);
        origin = {g.left, g.top};
        ASSERT_TRUE(WaitFor([&] { return HasText(113, 129, 40, 14); }, 20000)) << "the lists were never filled";
        ASSERT_TRUE(WaitFor([&] { return x.Opaque(win); }, 5000)) << "the fade-in did not end";
    }
    // Whether a client rectangle holds more than a few pixels unlike its
    // first one. Read from the window itself: the X server of a Wayland
    // desktop shows no client's pixels on its root window.
    bool HasText(int cx, int cy, int w, int h) {
        XImage* img = XGetImage(x.d(), win, cx, cy, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long bg = XGetPixel(img, 0, 0);
        int differ = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) differ += XGetPixel(img, i, j) != bg;
        XDestroyImage(img);
        return differ > 5;
    }
    // XTest events reach the program in the order they are sent, so a
    // click needs no wait before the next one; what it brings about is
    // waited for by the caller.
    void Click(At p) { x.Click(origin.x + p.x, origin.y + p.y); }
    // A click at the client point of another window `w`.
    void ClickIn(Window w, int cx, int cy) {
        const auto g = x.Geometry(w);
        x.Click(g.left + cx, g.top + cy);
    }
    void Key(KeySym ks, bool shift = false) {
        if (shift) x.Key(XK_Shift_L, true);
        x.Tap(ks);
        if (shift) x.Key(XK_Shift_L, false);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            KeySym ks = NoSymbol;
            switch (c) {
            case '/': ks = XK_slash; break;
            case '.': ks = XK_period; break;
            case '-': ks = XK_minus; break;
            case '_': ks = XK_underscore; break;
            default: ks = static_cast<KeySym>(static_cast<unsigned char>(c));
            }
            const KeyCode code = XKeysymToKeycode(x.d(), ks);
            const bool shift = XkbKeycodeToKeysym(x.d(), code, 0, 0) != ks;
            Key(ks, shift);
        }
    }
    // Replaces the text of the edit at `p`.
    void TypeInto(At p, const std::string& text) {
        Click(p);
        x.Key(XK_Control_L, true);
        x.Tap(XK_a);
        x.Key(XK_Control_L, false);
        x.Tap(XK_BackSpace);
        Type(text);
    }
    // Opens a combo box and clicks its entry `index` (entries 22 pixels
    // tall, the list right below the field).
    void ChooseEntry(At combo, int comboBottom, int index) {
        const int ex = origin.x + combo.x, ey = origin.y + comboBottom + index * 22 + 11;
        Click(combo);
        Window list = 0;
        ASSERT_TRUE(WaitFor([&] { return x.Opaque(list = x.TopmostAt(ex, ey, win)); }, 5000))
            << "the list did not pop up";
        x.Click(ex, ey);
        ASSERT_TRUE(WaitFor([&] { return !x.Viewable(list); }, 5000)) << "the list stayed up";
    }
    bool Mapped() { return win && x.Viewable(win); }
    // A second start brings the hidden window back, as it does for a user.
    void Restore() {
        const pid_t second = testsupport::Spawn({folder / "orvalo"});
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return waitpid(second, &status, WNOHANG) == second; }, 10000));
        ASSERT_TRUE(WaitFor([&] { return Mapped(); }, 5000));
        ASSERT_TRUE(WaitFor([&] { return x.Opaque(win); }, 5000)) << "the window did not fade in";
    }
    // A message box titled "Tips" (0 while none is mapped).
    Window Tips() {
        const Window w = x.Titled("Tips");
        return w && x.Viewable(w) ? w : 0;
    }
    // Clicks a button of the message box at `fromRight` pixels before its
    // right edge, in its bottom row.
    void AnswerTips(int fromRight) {
        Window t = 0;
        ASSERT_TRUE(WaitFor([&] { return x.Opaque(t = Tips()); }, 5000)) << "no message box";
        const auto r = x.Geometry(t);
        x.Click(r.right - fromRight, r.bottom - 20);
        ASSERT_TRUE(WaitFor([&] { return Tips() == 0; }, 5000));
    }
    // A finished recording: ffprobe reads its streams.
    std::vector<enginetest::StreamInfo> Finished(const std::string& file, const char* type, int timeoutMs = 10000) {
        std::vector<enginetest::StreamInfo> streams;
        WaitFor(
            [&] {
                streams = enginetest::Probe(file);
                const auto* s = enginetest::Find(streams, type);
                return s && s->duration > 0;
            },
            timeoutMs);
        return streams;
    }
    // Records the screen until the file has grown, plus `ms`, then stops.
    void RecordScreen(const std::string& file, int ms) {
        Click(kStart);
        ASSERT_TRUE(WaitFor([&] { return !Mapped(); }, 10000)) << "a screen recording hides the window";
        ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << "the engine made no file";
        LetTimePass(ms);  // the recording's length
        ASSERT_NO_FATAL_FAILURE(Restore());
        Click(kStop);
        EXPECT_TRUE(Mapped());
    }
    // Records in a mode that keeps the window shown (camera, audio) for
    // `ms` after the file appears, then stops.
    void RecordInPlace(const std::string& file, int ms) {
        Click(kStart);
        ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000))
            << "the engine made no file" << (Tips() ? ": a message box is up" : "");
        LetTimePass(ms);  // the recording's length
        Click(kStop);
    }
    // The index of the tone microphone in the engine's audio input list.
    static int ToneIndex() {
        KtCaptureEngine engine;
        for (long i = 0; i < engine.AudioInputDeviceCount(); ++i)
            if (engine.AudioInputDeviceName(i) == L"Test Tone Microphone") return static_cast<int>(i);
        return -1;
    }

    static inline testsupport::XvfbServer* s_xvfb = nullptr;
    static inline testsupport::PulseServer* s_pulse = nullptr;
    static inline pid_t s_wm = -1;
    testsupport::Watchdog dog{240, "recorder end to end"};
    testsupport::TempDir runtime;
    testsupport::TempDir home;
    testsupport::TempDir folder;
    testsupport::TempDir out;
    x11test::Probe x;
    pid_t pid = -1;
    Window win = 0;
    At origin{0, 0};
};

}  // namespace

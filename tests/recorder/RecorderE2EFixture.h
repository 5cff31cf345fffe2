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

bool WaitFor(const std::function<bool()>& cond, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return cond();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The window titled `title` among the root's children (0 if none).
Window Titled(x11test::Probe& x, const std::string& title) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(x.d(), x.root(), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        std::string name = x.Text(kids[i], "_NET_WM_NAME");
        if (name.empty()) name = x.Text(kids[i], "WM_NAME");
        if (name == title) found = kids[i];
    }
    if (kids) XFree(kids);
    return found;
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
    static void SetUpTestSuite() {
        // Windows come and go while the test walks the tree (message boxes
        // closing): a request about a window just destroyed is no failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        s_xvfb = new testsupport::XvfbServer(kScreenW, kScreenH);
        s_pulse = new testsupport::PulseServer();
    }
    static void TearDownTestSuite() {
        delete s_pulse;
        delete s_xvfb;
    }

    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        ASSERT_TRUE(s_pulse->ok());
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
        ASSERT_TRUE(WaitFor([&] { return (win = Titled(x, "Orvalo")) != 0 && x.Viewable(win); }, 20000))
            << "the main window never showed";
        const RECT g = x.Geometry(win);
        origin = {g.left, g.top};
        ASSERT_TRUE(WaitFor([&] { return HasText(113, 129, 40, 14); }, 20000)) << "the lists were never filled";
        Sleep(300);  // the fade-in
    }
    // Whether a client rectangle holds more than a few pixels unlike its first one.
    bool HasText(int cx, int cy, int w, int h) {
        XImage* img = XGetImage(x.d(), x.root(), origin.x + cx, origin.y + cy, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long bg = XGetPixel(img, 0, 0);
        int differ = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) differ += XGetPixel(img, i, j) != bg;
        XDestroyImage(img);
        return differ > 5;
    }
    void Click(At p) {
        x.Click(origin.x + p.x, origin.y + p.y);
        Sleep(150);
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
        Sleep(100);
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
        Click(combo);
        Sleep(400);  // the list fades in
        x.Click(origin.x + combo.x, origin.y + comboBottom + index * 22 + 11);
        Sleep(400);
    }
    bool Mapped() { return win && x.Viewable(win); }
    // A second start brings the hidden window back, as it does for a user.
    void Restore() {
        const pid_t second = testsupport::Spawn({folder / "orvalo"});
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return waitpid(second, &status, WNOHANG) == second; }, 10000));
        ASSERT_TRUE(WaitFor([&] { return Mapped(); }, 5000));
        Sleep(300);
    }
    // A message box titled "Tips" (0 while none is mapped).
    Window Tips() {
        const Window w = Titled(x, "Tips");
        return w && x.Viewable(w) ? w : 0;
    }
    // Clicks a button of the message box at `fromRight` pixels before its
    // right edge, in its bottom row.
    void AnswerTips(int fromRight) {
        Window t = 0;
        ASSERT_TRUE(WaitFor([&] { return (t = Tips()) != 0; }, 5000));
        Sleep(400);
        const RECT r = x.Geometry(t);
        x.Click(r.right - fromRight, r.bottom - 20);
        ASSERT_TRUE(WaitFor([&] { return Tips() == 0; }, 5000));
    }
    // A finished recording: ffprobe reads its streams.
    std::vector<enginetest::StreamInfo> Finished(const std::string& file, const char* type) {
        std::vector<enginetest::StreamInfo> streams;
        WaitFor(
            [&] {
                streams = enginetest::Probe(file);
                const auto* s = enginetest::Find(streams, type);
                return s && s->duration > 0;
            },
            10000);
        return streams;
    }
    // Records the screen until the file has grown, plus `ms`, then stops.
    void RecordScreen(const std::string& file, int ms) {
        Click(kStart);
        ASSERT_TRUE(WaitFor([&] { return !Mapped(); }, 10000)) << "a screen recording hides the window";
        ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << "the engine made no file";
        Sleep(ms);
        ASSERT_NO_FATAL_FAILURE(Restore());
        Click(kStop);
        EXPECT_TRUE(Mapped());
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

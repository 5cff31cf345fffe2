// The real recorder under a private X server and PulseAudio daemon with the
// engine's test devices, driven as a user drives it: XTest clicks at the
// main window's control positions and typed keys. Its files are read back
// with ffprobe and decoded: a full-screen and a custom-area screen recording
// (the window away while it records, back after Stop), a camera recording
// with a pause, audio-only WAV and WMA, the output path refusals, a grey
// recording from a hand-written "capVE.dat", and Esc and Enter.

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

TEST_F(RecorderE2E, FullScreenAndCustomAreaRecordings) {
    // A known picture in the top left corner and in the middle of the screen.
    ColourWindow red(x, 0, 0, 120, 90, 0xFF0000);
    ColourWindow green(x, 100, 120, 500, 400, 0x00FF00);
    ASSERT_NO_FATAL_FAILURE(Launch());

    // Full screen, the default; the codec a new user gets.
    const std::string full = out / "full.avi";
    TypeInto(kOutputFile, full);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(full, 1500));
    auto streams = Finished(full, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "h264");
    EXPECT_EQ(v->width, kScreenW);
    EXPECT_EQ(v->height, kScreenH);
    auto frame = enginetest::DecodeFrame(full, 0.5, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kScreenW * kScreenH * 3));
    const uint8_t* p = &frame[(45 * kScreenW + 60) * 3];
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 60);

    // A 321 x 241 area inside the green window is recorded as 320 x 240.
    const std::string area = out / "area.avi";
    Click(kCustomArea);
    TypeInto(kAreaX, "150");
    TypeInto(kAreaY, "160");
    TypeInto(kAreaWidth, "321");
    TypeInto(kAreaHeight, "241");
    TypeInto(kOutputFile, area);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(area, 1000));
    streams = Finished(area, "video");
    v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    frame = enginetest::DecodeFrame(area, 0.3, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(320 * 240 * 3));
    for (At c : {At{5, 5}, At{160, 120}, At{314, 234}}) {
        const uint8_t* q = &frame[(c.y * 320 + c.x) * 3];
        EXPECT_LT(q[0], 60) << c.x << "," << c.y;
        EXPECT_GT(q[1], 200) << c.x << "," << c.y;
    }
}

TEST_F(RecorderE2E, GreyRecordingFromTheVideoEffectFile) {
    // enabled, lightness 0, saturation 255, contrast 0, darkness 0, greyscale, no invert
    const int32_t rec[7] = {1, 0, 255, 0, 0, 1, 0};
    std::ofstream(folder / "capVE.dat", std::ios::binary).write(reinterpret_cast<const char*>(rec), sizeof rec);
    ColourWindow green(x, 100, 120, 500, 400, 0x00C000);
    ASSERT_NO_FATAL_FAILURE(Launch());
    const std::string file = out / "grey.avi";
    Click(kCustomArea);
    TypeInto(kAreaX, "200");
    TypeInto(kAreaY, "200");
    TypeInto(kAreaWidth, "160");
    TypeInto(kAreaHeight, "120");
    TypeInto(kOutputFile, file);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(file, 800));
    ASSERT_NE(enginetest::Find(Finished(file, "video"), "video"), nullptr);
    const auto frame = enginetest::DecodeFrame(file, 0.2, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(160 * 120 * 3));
    const uint8_t* q = &frame[(60 * 160 + 80) * 3];
    EXPECT_NEAR(q[0], q[1], 12) << "no colour left";
    EXPECT_NEAR(q[2], q[1], 12);
    EXPECT_GT(q[1], 40) << "but not black";
}

TEST_F(RecorderE2E, CameraRecordingWithAPause) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabVideo);
    const std::string file = out / "cam.avi";
    TypeInto(kOutputFile, file);
    Click(kStart);
    // The engine creates the file at the start (its contents may wait in
    // the writer's buffer for a while).
    ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << (Tips() ? "a message box is up" : "");
    EXPECT_TRUE(Mapped()) << "a camera recording leaves the window shown";
    Sleep(2000);
    Click(kStart);  // pause
    Sleep(3000);
    Click(kStart);  // resume
    Sleep(2000);
    Click(kStop);
    const auto streams = Finished(file, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    EXPECT_NEAR(v->duration, 4.0, 0.8) << "the 3 s pause is not in the file";
}

TEST_F(RecorderE2E, AudioOnlyWavAndWma) {
    const int tone = ToneIndex();
    ASSERT_GE(tone, 0);
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabAudio);
    ChooseEntry(kAudioDevice, kComboTop + kComboHeight, tone);

    const std::string wav = out / "tone.wav";
    TypeInto(kOutputFile, out / "tone");  // the extension follows the format
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return FileSize(wav) >= 0; }, 15000));
    Sleep(1500);
    Click(kStop);
    auto streams = Finished(wav, "audio");
    const auto* a = enginetest::Find(streams, "audio");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, "pcm_s16le");
    EXPECT_EQ(a->sampleRate, 48000);
    EXPECT_EQ(a->channels, 2);
    EXPECT_GT(a->duration, 1.0);
    const auto samples = enginetest::DecodeAudio(wav, 48000);
    EXPECT_NEAR(enginetest::ToneFrequency(samples, 48000), 1000.0, 20.0);
    EXPECT_NEAR(enginetest::Rms(samples), 0.25 / std::sqrt(2.0), 0.05);

    // "WMA" turns the path's extension to .wma.
    ChooseEntry(kAudioFormat, kFormatTop + kComboHeight, 1);
    const std::string wma = out / "tone.wma";
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return FileSize(wma) >= 0; }, 15000));
    Sleep(1500);
    Click(kStop);
    streams = Finished(wma, "audio");
    a = enginetest::Find(streams, "audio");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, "wmav2");
    EXPECT_GT(a->duration, 1.0);
}

TEST_F(RecorderE2E, RefusedOutputPathsLeaveNoFileAndAnIdleWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabAudio);  // no hiding window: the refusals are seen in place
    // Empty, relative, a missing folder: told and refused.
    for (const std::string& path : {std::string(), std::string("clips/x"), out / "missing/x"}) {
        SCOPED_TRACE(path);
        TypeInto(kOutputFile, path);
        Click(kStart);
        ASSERT_NO_FATAL_FAILURE(AnswerTips(42));  // OK
    }
    // An existing file and the answer No: untouched.
    const std::string old = out / "old.wav";
    std::ofstream(old) << "keep";
    TypeInto(kOutputFile, old);
    Click(kStart);
    ASSERT_NO_FATAL_FAILURE(AnswerTips(117));  // No
    Sleep(1000);
    EXPECT_EQ(FileSize(old), 4);
    EXPECT_EQ(FileSize(out / "missing"), -1);
    EXPECT_EQ(FileSize(home / "new.wav"), -1);
    EXPECT_TRUE(Mapped());
    EXPECT_EQ(Tips(), 0u) << "nothing else was said";
    // Still idle: Stop then names nothing and Esc ends at once, without a question.
}

TEST_F(RecorderE2E, EnterKeepsTheWindowEscEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kOutputFile);
    x.Tap(XK_Return);
    Sleep(1000);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "Enter closed the recorder";
    EXPECT_TRUE(Mapped());
    x.Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000)) << "Esc did not end it";
    EXPECT_TRUE(WIFEXITED(status));
    pid = -1;
}

}  // namespace

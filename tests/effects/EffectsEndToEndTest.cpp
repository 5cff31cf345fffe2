// The real recorder under a private X server and sound server, with the
// engine's test camera and tone microphone, clicked at through XTest: the
// effect dialogs write their records, a greyscale video effect and an
// amplified sound reach the next recording, a picture-in-picture insert
// appears at its rectangle, and clearing the insert list deletes its file.

#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& cond, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return cond();
}

long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::vector<int32_t> Values(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<int32_t> v;
    unsigned char b[4];
    while (in.read(reinterpret_cast<char*>(b), 4))
        v.push_back(static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                         uint32_t(b[3]) << 24));
    return v;
}

// The main window's controls (client coordinates of their centres).
struct Main {
    static constexpr int W = 606, H = 500;
    static constexpr int kTabVideo[2] = {220, 62}, kTabAudio[2] = {360, 62};
    static constexpr int kPip[2] = {518, 62};
    static constexpr int kVideoEffect[2] = {283, 279}, kAudioEffect[2] = {421, 279};
    static constexpr int kStart[2] = {W - 168, H - 25}, kStop[2] = {W - 103, H - 25};
    // Audio mode: the audio device combo at (109, 130), W - 229 wide.
    static constexpr int kAudioDevice[2] = {200, 141};
};

class X {
public:
    // Windows come and go while the test looks at them: a request about one
    // that just went fails, and the test goes on.
    X() : d(XOpenDisplay(nullptr)) { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
    ~X() {
        if (d) XCloseDisplay(d);
    }
    Display* d;

    std::string Title(Window w) {
        std::string title;
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &after, &data) == Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), n);
            XFree(data);
        }
        return title;
    }
    // The mapped top-level titled `title`, or 0.
    Window Find(const std::string& title) {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && Title(kids[i]) == title)
                    found = kids[i];
            }
            XFree(kids);
        }
        return found;
    }
    void Origin(Window w, int* x, int* y) {
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
    }
    void Click(Window w, int cx, int cy) {
        int x = 0, y = 0;
        Origin(w, &x, &y);
        XTestFakeMotionEvent(d, -1, x + cx, y + cy, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // hover first, as a hand does
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    void Click(Window w, const int (&p)[2]) { Click(w, p[0], p[1]); }
};

class EffectsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("KTWIN_BACKEND");
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        ASSERT_TRUE(xvfb.ok());
        ASSERT_TRUE(pulse.ok());
        ASSERT_EQ(0, testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}));
        for (const char* f : {"capAE.dat", "capVE.dat", "pipCap.dat"}) std::remove((folder / f).c_str());
        ASSERT_NE(nullptr, x.d);
        pid = testsupport::Spawn({folder / "orvalo"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor([&] { return (main = x.Find("Orvalo")) != 0; }, 20000)) << "no main window";
        // Timer 1 made the engine and filled the lists: the frame-rate combo
        // shows its text.
        ASSERT_TRUE(WaitFor([&] { return HasText(113, 129, 40, 14); }, 20000)) << "the lists were never filled";
    }
    // Whether a client rectangle of the main window holds more than a few
    // pixels unlike its first one.
    bool HasText(int cx, int cy, int w, int h) {
        int ox = 0, oy = 0;
        x.Origin(main, &ox, &oy);
        XImage* img = XGetImage(x.d, DefaultRootWindow(x.d), ox + cx, oy + cy, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long bg = XGetPixel(img, 0, 0);
        int differ = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) differ += XGetPixel(img, i, j) != bg;
        XDestroyImage(img);
        return differ > 5;
    }
    void TearDown() override { testsupport::Terminate(pid, 3000); }

    // Clicks a main-window button until the dialog it opens shows: the
    // buttons do nothing until the engine is ready.
    Window OpenDialog(const int (&button)[2], const std::string& title) {
        Window dlg = 0;
        WaitFor(
            [&] {
                x.Click(main, button);
                return WaitFor([&] { return (dlg = x.Find(title)) != 0; }, 1500);
            },
            20000);
        // The fade-in ends within 300 ms; controls answer from the start.
        return dlg;
    }
    // The base's OK button of a dialog of client size w x h.
    void ClickOk(Window dlg, int w, int h) { x.Click(dlg, w - 75 + 32, h - 30 + 10); }
    bool Gone(const std::string& title) {
        return WaitFor([&] { return x.Find(title) == 0; }, 10000);
    }
    // Records for about `ms` after the file appears, then stops, and waits
    // for a file ffprobe reads with a stream of `type`. A screen recording
    // hides the main window; a second start brings it back, as for a user.
    void Record(const std::string& path, const char* type, bool screen, int ms = 2500) {
        x.Click(main, Main::kStart);
        if (screen) ASSERT_TRUE(WaitFor([&] { return x.Find("Orvalo") == 0; }, 10000)) << "the window stayed";
        ASSERT_TRUE(WaitFor([&] { return FileSize(path) >= 0; }, 15000))
            << "no recording" << (x.Find("Tips") ? ": a message box is up" : "");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));  // the length of the recording
        if (screen) {
            testsupport::Run({folder / "orvalo"});
            ASSERT_TRUE(WaitFor([&] { return x.Find("Orvalo") != 0; }, 10000));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the fade-in
        }
        x.Click(main, Main::kStop);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto* s = enginetest::Find(enginetest::Probe(path), type);
                return s && s->duration > 0;
            },
            20000))
            << "no playable file: " << path;
    }
    // The index of the tone microphone in the engine's audio input list.
    static int ToneIndex() {
        KtCaptureEngine engine;
        for (long i = 0; i < engine.AudioInputDeviceCount(); ++i)
            if (engine.AudioInputDeviceName(i) == L"Test Tone Microphone") return static_cast<int>(i);
        return -1;
    }

    testsupport::Watchdog dog{240, "effects end to end"};
    testsupport::TempDir runtime, home, folder;
    testsupport::XvfbServer xvfb{800, 600};
    testsupport::PulseServer pulse;
    X x;
    pid_t pid = -1;
    Window main = 0;
};

TEST_F(EffectsEndToEnd, FirstOkWritesDefaultsAndClearDeletesTheInsertFile) {
    Window dlg = OpenDialog(Main::kAudioEffect, "Audio Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickOk(dlg, 660, 400);
    ASSERT_TRUE(Gone("Audio Effect Settings"));
    EXPECT_EQ((std::vector<int32_t>{0, 100, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 1000, 10, 10,
                                    0, 0, 0, 0, 0, 1, 0, 500, 0, 0, 0, 1000, 8}),
              Values(folder / "capAE.dat"));

    dlg = OpenDialog(Main::kVideoEffect, "Video Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickOk(dlg, 500, 270);
    ASSERT_TRUE(Gone("Video Effect Settings"));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 255, 0, 0, 0, 0}), Values(folder / "capVE.dat"));

    // Add the test camera as an insert; OK writes it, Clear and OK delete it.
    dlg = OpenDialog(Main::kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    x.Click(dlg, (562 - 150) / 2 + 75, 231);  // "Add To List"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    ASSERT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") > 0; }, 5000));
    std::ifstream in(folder / "pipCap.dat");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("<device>Test Pattern Camera</device>")) << text.str();

    dlg = OpenDialog(Main::kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    x.Click(dlg, 140, 580);  // "Clear"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    EXPECT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") < 0; }, 5000));
}

TEST_F(EffectsEndToEnd, GreyscaleReachesTheNextVideoRecording) {
    x.Click(main, Main::kTabVideo);
    Window dlg = OpenDialog(Main::kVideoEffect, "Video Effect Settings");
    ASSERT_NE(0u, dlg);
    x.Click(dlg, 50, 51);   // "Enable"
    x.Click(dlg, 65, 211);  // "Greyscale"
    ClickOk(dlg, 500, 270);
    ASSERT_TRUE(Gone("Video Effect Settings"));
    ASSERT_EQ((std::vector<int32_t>{1, 0, 255, 0, 0, 1, 0}), Values(folder / "capVE.dat"));

    const std::string path = home / "new.avi";
    Record(path, "video", false);
    const std::vector<uint8_t> rgb = enginetest::DecodeFrame(path, 0.5, "rgb24");
    ASSERT_FALSE(rgb.empty());
    int maxChroma = 0, minLuma = 255, maxLuma = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        maxChroma = std::max({maxChroma, std::abs(rgb[i] - rgb[i + 1]), std::abs(rgb[i + 1] - rgb[i + 2])});
        minLuma = std::min<int>(minLuma, rgb[i + 1]);
        maxLuma = std::max<int>(maxLuma, rgb[i + 1]);
    }
    EXPECT_LE(maxChroma, 12) << "the test camera's colour bars are still coloured";
    EXPECT_GT(maxLuma - minLuma, 60) << "the picture is not the camera's";
}

TEST_F(EffectsEndToEnd, AmplifyMakesTheNextWavLouderByItsFactor) {
    x.Click(main, Main::kTabAudio);
    // Choose the tone microphone in the audio device combo (entries 22
    // pixels tall, the list right below the field).
    const int tone = ToneIndex();
    ASSERT_GE(tone, 0);
    x.Click(main, Main::kAudioDevice);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the list fades in
    x.Click(main, Main::kAudioDevice[0], 130 + 22 + tone * 22 + 11);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    const std::string path = home / "new.wav";
    const std::string plain = home / "plain.wav";
    Record(path, "audio", false);
    ASSERT_EQ(0, std::rename(path.c_str(), plain.c_str()));

    Window dlg = OpenDialog(Main::kAudioEffect, "Audio Effect Settings");
    ASSERT_NE(0u, dlg);
    x.Click(dlg, 62, 91);                 // "Enable" on the "Amplify" page
    x.Click(dlg, 80 + 500 * 3 / 4, 209);  // the level slider, near 300 %
    ClickOk(dlg, 660, 400);
    ASSERT_TRUE(Gone("Audio Effect Settings"));
    const std::vector<int32_t> rec = Values(folder / "capAE.dat");
    ASSERT_EQ(31u, rec.size());
    ASSERT_EQ(1, rec[0]);
    const double factor = rec[1] / 100.0;
    ASSERT_GT(factor, 2.0);

    Record(path, "audio", false);
    const std::vector<float> a = enginetest::DecodeAudio(plain, 48000);
    const std::vector<float> b = enginetest::DecodeAudio(path, 48000);
    ASSERT_GT(a.size(), 24000u);
    ASSERT_GT(b.size(), 24000u);
    // The middle half of each: no start or stop edges.
    const double ra = enginetest::Rms(a.data() + a.size() / 4, a.size() / 2);
    const double rb = enginetest::Rms(b.data() + b.size() / 4, b.size() / 2);
    ASSERT_GT(ra, 0.05) << "the plain recording is not the tone";
    EXPECT_NEAR(factor, rb / ra, factor * 0.1) << "plain " << ra << ", amplified " << rb;
}

TEST_F(EffectsEndToEnd, InsertAppearsAtItsRectangleInTheNextScreenRecording) {
    Window dlg = OpenDialog(Main::kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    // X 40, Y 60 (Width 120 and Height 80 as given).
    auto type = [&](int cx, int cy, const char* text) {
        x.Click(dlg, cx, cy);
        for (int i = 0; i < 4; ++i) {  // select nothing: clear by backspaces and deletes
            XTestFakeKeyEvent(x.d, XKeysymToKeycode(x.d, XK_BackSpace), True, CurrentTime);
            XTestFakeKeyEvent(x.d, XKeysymToKeycode(x.d, XK_BackSpace), False, CurrentTime);
            XTestFakeKeyEvent(x.d, XKeysymToKeycode(x.d, XK_Delete), True, CurrentTime);
            XTestFakeKeyEvent(x.d, XKeysymToKeycode(x.d, XK_Delete), False, CurrentTime);
        }
        for (const char* c = text; *c; ++c) {
            const KeyCode k = XKeysymToKeycode(x.d, XK_0 + (*c - '0'));
            XTestFakeKeyEvent(x.d, k, True, CurrentTime);
            XTestFakeKeyEvent(x.d, k, False, CurrentTime);
        }
        XSync(x.d, False);
    };
    type(156, 196, "40");
    type(225, 196, "60");
    x.Click(dlg, (562 - 150) / 2 + 75, 231);  // "Add To List"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    ASSERT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") > 0; }, 5000));

    const std::string path = home / "new.avi";
    Record(path, "video", true);
    const std::vector<uint8_t> rgb = enginetest::DecodeFrame(path, 1.0, "rgb24");
    const auto streams = enginetest::Probe(path);
    const enginetest::StreamInfo* v = enginetest::Find(streams, "video");
    ASSERT_NE(nullptr, v);
    ASSERT_EQ(static_cast<size_t>(v->width * v->height * 3), rgb.size());
    auto chroma = [&](int px, int py) {
        const uint8_t* p = &rgb[(static_cast<size_t>(py) * v->width + px) * 3];
        return std::max(std::abs(p[0] - p[1]), std::abs(p[1] - p[2]));
    };
    // The camera's colour bars inside the rectangle (40, 60, 120 x 80), the
    // grey desktop just outside it.
    int colourful = 0;
    for (int px = 44; px < 156; px += 4) colourful += chroma(px, 100) > 60;
    EXPECT_GT(colourful, 10) << "no colour bars inside the insert";
    for (int py : {50, 150}) EXPECT_LT(chroma(100, py), 20) << "colour outside the insert at y " << py;
    EXPECT_LT(chroma(30, 100), 20);
    EXPECT_LT(chroma(170, 100), 20);
}

}  // namespace

// Start and stop latency of a full-screen recording made from the main
// window, side by side with ffmpeg's x11grab recording the same screen with
// the same encoder (x264 ultrafast, crf 23, 15 fps, AVI).
//
//   start: from the click on "Start" (ffmpeg: from its launch) to the first
//          video chunk on disk (both write through a buffered muxer, so this
//          includes the time to fill its first buffer);
//   stop:  from the click on "Stop" (ffmpeg: from the "q" on its input) to a
//          finished file (the RIFF size in the header matches the file).
//
//   build/bin/recorder_latency_bench [SECONDS] [ROUNDS]     (default 10 s, 3 rounds)
//
// Runs a private Xvfb (1920 x 1080) showing the engine tests' moving scene,
// and PulseAudio; run by hand, never by ctest.

#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool WaitFor(const std::function<bool()>& cond, int ms, int stepMs = 2) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

long long Size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Whether the first video frame reached the disk: a "00dc" chunk after "movi".
bool HasFirstFrame(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t movi = data.find("movi");
    return movi != std::string::npos && data.find("00dc", movi) != std::string::npos;
}

// A finished AVI: the RIFF chunk's size field covers the whole file.
bool FinishedAvi(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[8] = {};
    if (!f.read(reinterpret_cast<char*>(h), 8) || std::memcmp(h, "RIFF", 4) != 0) return false;
    const long long riff = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<long long>(h[7]) << 24);
    return riff > 0 && riff + 8 == Size(path);
}

class X {
public:
    // Windows may vanish between listing and asking about them: ignore such errors.
    X() : d(XOpenDisplay(nullptr)) { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
    ~X() {
        if (d) XCloseDisplay(d);
    }
    Display* d;
    Window Titled(const char* title) {
        Window root, parent, *kids = nullptr, found = 0;
        unsigned n = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d, kids[i], &name) && name) {
                if (std::strcmp(name, title) == 0) found = kids[i];
                XFree(name);
            }
        }
        if (kids) XFree(kids);
        return found;
    }
    bool Viewable(Window w) {
        XWindowAttributes a;
        return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    void Click(int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    void Tap(KeySym ks, bool ctrl = false) {
        const KeyCode ctrlCode = XKeysymToKeycode(d, XK_Control_L);
        if (ctrl) XTestFakeKeyEvent(d, ctrlCode, True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, ks), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, ks), False, CurrentTime);
        if (ctrl) XTestFakeKeyEvent(d, ctrlCode, False, CurrentTime);
        XSync(d, False);
    }
    // Types a path (letters, digits, "/", ".", "-"), with Shift where the key needs it.
    void Type(const std::string& s) {
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        for (char c : s) {
            const KeySym ks =
                c == '/' ? XK_slash : c == '.' ? XK_period : c == '-' ? XK_minus : static_cast<KeySym>(c);
            const KeyCode code = XKeysymToKeycode(d, ks);
            const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != ks;
            if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        }
        XSync(d, False);
    }
};

struct Result {
    double startMs = -1, stopMs = -1;
};

// One recording made from the recorder's main window.
Result Ours(const std::string& folder, const std::string& file, int seconds) {
    Result r;
    X x;
    const pid_t pid = testsupport::Spawn({folder + "/orvalo"});
    Window win = 0;
    if (!WaitFor([&] { return x.Viewable(win = x.Titled("Orvalo")); }, 20000, 20)) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // timer 1 and the fade-in
    XWindowAttributes a;
    XGetWindowAttributes(x.d, win, &a);
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(x.d, win, DefaultRootWindow(x.d), 0, 0, &ox, &oy, &child);
    x.Click(ox + 300, oy + 429);  // the output file edit
    x.Tap(XK_a, true);
    x.Tap(XK_BackSpace);
    x.Type(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto t0 = Clock::now();
    x.Click(ox + 438, oy + 475);  // Start
    if (WaitFor([&] { return HasFirstFrame(file); }, 20000)) r.startMs = Since(t0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // A second start brings the hidden window back.
    const pid_t second = testsupport::Spawn({folder + "/orvalo"});
    waitpid(second, nullptr, 0);
    WaitFor([&] { return x.Viewable(win); }, 10000, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t1 = Clock::now();
    x.Click(ox + 503, oy + 475);  // Stop
    if (WaitFor([&] { return FinishedAvi(file); }, 30000)) r.stopMs = Since(t1);
    testsupport::Terminate(pid, 3000);
    return r;
}

// The same recording by ffmpeg.
Result Ffmpeg(const std::string& display, const std::string& file, int seconds) {
    Result r;
    int in[2];
    if (pipe(in) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    const int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&fa, devnull, STDERR_FILENO);
    const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
    std::vector<std::string> argv = {"ffmpeg", "-y", "-loglevel", "error", "-f", "x11grab", "-framerate", "15",
                                     "-video_size", size, "-i", display, "-c:v", "libx264", "-preset", "ultrafast",
                                     "-crf", "23", "-bf", "0", "-pix_fmt", "yuv420p", file};
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const auto t0 = Clock::now();
    const int rc = posix_spawnp(&pid, "ffmpeg", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(devnull);
    if (rc != 0) return r;
    if (WaitFor([&] { return HasFirstFrame(file); }, 20000)) r.startMs = Since(t0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto t1 = Clock::now();
    if (::write(in[1], "q", 1) != 1) return r;
    ::close(in[1]);
    waitpid(pid, nullptr, 0);
    if (FinishedAvi(file)) r.stopMs = Since(t1);
    return r;
}

void Print(const char* who, const std::vector<Result>& rs) {
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    std::vector<double> start, stop;
    for (const Result& r : rs) {
        if (r.startMs >= 0) start.push_back(r.startMs);
        if (r.stopMs >= 0) stop.push_back(r.stopMs);
    }
    std::printf("%-34s %12.0f %12.0f   (%zu of %zu rounds measured)\n", who, median(start), median(stop), stop.size(),
                rs.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    testsupport::XvfbServer xvfb(kW, kH);
    testsupport::PulseServer pulse;
    if (!xvfb.ok()) {
        std::fprintf(stderr, "recorder_latency_bench: Xvfb did not start\n");
        return 1;
    }
    // A moving picture, so that every frame has something to encode.
    const pid_t scene = testsupport::Spawn({ENGINE_SCENE_PROGRAM});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    testsupport::TempDir folder, home, runtime, out;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("KTWIN_BACKEND");
    if (testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}) != 0) {
        std::fprintf(stderr, "recorder_latency_bench: cannot copy %s\n", KT_DIST_DIR);
        return 1;
    }
    std::vector<Result> ours, theirs;
    for (int i = 0; i < rounds; ++i) {
        const std::string a = out / ("ours" + std::to_string(i) + ".avi");
        const std::string b = out / ("ffmpeg" + std::to_string(i) + ".avi");
        ours.push_back(Ours(folder.path(), a, seconds));
        theirs.push_back(Ffmpeg(xvfb.display(), b, seconds));
    }
    testsupport::Terminate(scene, 500);
    std::printf("full screen %dx%d, 15 fps, x264 ultrafast, %d s recordings, medians of %d rounds\n", kW, kH, seconds,
                rounds);
    std::printf("%-34s %12s %12s\n", "", "start ms", "stop ms");
    Print("orvalo (click Start / Stop)", ours);
    Print("ffmpeg -f x11grab (launch / q)", theirs);
    return 0;
}

// The cost of a full-screen recording made from the recorder's main window,
// side by side in one run with ffmpeg's x11grab recording the same moving
// screen with the encoder settings our engine uses for "H.264 Video (x264)"
// (libx264 ultrafast, crf 23, no B-frames, GOP of 2 s, yuv420p, cursor drawn,
// AVI). The two recordings run one after the other, never at once, so that
// neither steals the other's CPU.
//
//   build/bin/recording_cost_bench [SECONDS]     (default 60)
//
// Reports, for each recorder:
//   CPU per frame   utime + stime from /proc/PID/stat over the recording
//                   (ours: from just before the click on "Start" to the
//                   finished file; ffmpeg: its whole life), divided by the
//                   frames in the file;
//   frames          counted by ffprobe -count_frames, against the frames the
//                   wall time from start to stop asks for at 30 fps;
//   RSS             VmRSS sampled every second: first, max, last;
//   answer          ours only: while recording, the pointer is moved onto
//                   and off "Stop" (its hover look; the volume slider stays
//                   hidden in a recording without sound, and a click on any
//                   visible control would end or pause the recording); the
//                   time from the XTest motion to the changed pixels.
//
// Runs a private Xvfb (1920 x 1080) showing the engine tests' moving scene,
// and PulseAudio; run by hand, never by ctest.

#include "BenchMeasure.h"
#include "MainWindowDriver.h"
#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {

using benchrecorder::WaitFor;
using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080, kFps = 30;
constexpr int kFrameRate30 = 7;  // "30", the eighth entry of the frame-rate combo
// "Stop" in the main window's client area: 476, 460, 55 x 30.
constexpr int kStopX = 503, kStopY = 475;
constexpr int kStopLeft = 476, kStopTop = 460, kStopW = 55, kStopH = 30;
constexpr int kHoverRounds = 10;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using benchrecorder::CpuSeconds;
using benchrecorder::FinishedAvi;
using benchrecorder::FileSize;
using benchrecorder::RssKb;

// Samples a process's resident memory every second on a thread of its own.
class RssSampler {
public:
    explicit RssSampler(pid_t pid) : m_thread([this, pid] {
        while (!m_stop) {
            const long kb = RssKb(pid);
            if (kb > 0) m_samples.push_back(kb);
            for (int i = 0; i < 100 && !m_stop; ++i) SleepMs(10);
        }
    }) {}
    ~RssSampler() { Stop(); }
    const std::vector<long>& Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_samples;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<long> m_samples;
    std::thread m_thread;
};

std::string FrameRate(const std::string& file) {
    std::string out;
    testsupport::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate",
                      "-of", "csv=p=0", file},
                     &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Reads screen pixels on a connection of its own (the driver's is not shared).
class ScreenPixels {
public:
    ScreenPixels() : m_d(XOpenDisplay(nullptr)) {}
    ~ScreenPixels() {
        if (m_d) XCloseDisplay(m_d);
    }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    // The pixels of a screen rectangle, packed; empty when unreadable.
    std::vector<unsigned long> Read(int x, int y, int w, int h) {
        std::vector<unsigned long> px;
        XImage* img = m_d ? XGetImage(m_d, DefaultRootWindow(m_d), x, y, w, h, AllPlanes, ZPixmap) : nullptr;
        if (!img) return px;
        px.reserve(static_cast<size_t>(w) * h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) px.push_back(XGetPixel(img, i, j));
        XDestroyImage(img);
        return px;
    }

private:
    Display* m_d;
};

struct Cost {
    bool ok = false;
    double cpuS = 0, wallS = 0;
    long frames = 0;
    std::string rate;
    std::vector<long> rss;
    std::vector<double> answerMs;  // ours only
};

// Moves the pointer to the client position (cx, cy) and waits until the
// "Stop" button's pixels differ from before; the time taken, or -1 after a
// second without change.
double Answer(benchrecorder::MainWindowDriver& window, ScreenPixels& screen, int cx, int cy) {
    const int left = window.Left() + kStopLeft, top = window.Top() + kStopTop;
    const auto before = screen.Read(left, top, kStopW, kStopH);
    const auto t0 = Clock::now();
    window.MoveTo(cx, cy);
    if (!WaitFor([&] { return screen.Read(left, top, kStopW, kStopH) != before; }, 1000, 1)) return -1;
    return Since(t0);
}

// One recording made from the recorder's main window.
Cost Ours(const std::string& folder, const std::string& file, int seconds) {
    Cost c;
    benchrecorder::MainWindowDriver window(folder);
    ScreenPixels screen;
    if (!window.Launch()) {
        std::fprintf(stderr, "recording_cost_bench: the recorder's window never showed\n");
        return c;
    }
    if (!window.ChooseFrameRate(kFrameRate30)) {
        std::fprintf(stderr, "recording_cost_bench: the frame-rate list never opened\n");
        return c;
    }
    window.SetOutputFile(file);
    window.MoveTo(20, 20);
    const pid_t pid = window.Pid();

    const double cpu0 = CpuSeconds(pid);
    const auto t0 = Clock::now();
    RssSampler rss(pid);
    window.ClickStart();
    if (!WaitFor([&] { return FileSize(file) > 0; }, 20000)) {
        std::fprintf(stderr, "recording_cost_bench: the recorder made no file\n");
        return c;
    }
    // Half-way, bring the hidden window back (a second start does, as for a
    // user) and time its answers to the pointer while the recording goes on.
    SleepMs(seconds * 500);
    if (!window.BringBack()) std::fprintf(stderr, "recording_cost_bench: the window did not come back\n");
    for (int i = 0; i < kHoverRounds; ++i) {
        for (const bool onto : {true, false}) {
            c.answerMs.push_back(onto ? Answer(window, screen, kStopX, kStopY) : Answer(window, screen, 20, 20));
            SleepMs(200);
        }
    }
    const double left = seconds - Since(t0) / 1000.0;
    if (left > 0) SleepMs(static_cast<int>(left * 1000));
    window.ClickStop();
    c.wallS = Since(t0) / 1000.0;
    if (!WaitFor([&] { return FinishedAvi(file); }, 30000)) {
        std::fprintf(stderr, "recording_cost_bench: the recorder's file was never finished\n");
        return c;
    }
    c.cpuS = CpuSeconds(pid) - cpu0;
    c.rss = rss.Stop();
    window.Quit();
    c.frames = benchrecorder::FramesInFile(file);
    c.rate = FrameRate(file);
    c.ok = true;
    return c;
}

// The same recording by ffmpeg, with the engine's x264 settings.
Cost Ffmpeg(const std::string& display, const std::string& file, int seconds) {
    Cost c;
    const auto t0 = Clock::now();
    const benchrecorder::FfmpegGrab grab =
        benchrecorder::StartFfmpegGrab(display, kW, kH, kFps, {"-g", std::to_string(2 * kFps), "-threads", "0"}, file);
    if (grab.pid < 0) return c;
    const pid_t pid = grab.pid;
    RssSampler rss(pid);
    SleepMs(seconds * 1000);
    double cpu = CpuSeconds(pid);
    if (::write(grab.stdinFd, "q", 1) != 1) std::fprintf(stderr, "recording_cost_bench: cannot stop ffmpeg\n");
    c.wallS = Since(t0) / 1000.0;
    ::close(grab.stdinFd);
    // The whole life's CPU, flushing included: read from the zombie before reaping.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    const double last = CpuSeconds(pid);
    if (last > cpu) cpu = last;
    c.rss = rss.Stop();
    waitpid(pid, nullptr, 0);
    c.cpuS = cpu;
    c.frames = benchrecorder::FramesInFile(file);
    c.rate = FrameRate(file);
    c.ok = FinishedAvi(file);
    return c;
}

void Print(const char* who, const Cost& c) {
    if (!c.ok) {
        std::printf("%-28s  (no measurement)\n", who);
        return;
    }
    const long expected = std::lround(c.wallS * kFps);
    const double perFrame = c.frames > 0 ? 1000.0 * c.cpuS / static_cast<double>(c.frames) : -1;
    const long first = c.rss.empty() ? 0 : c.rss[std::min<size_t>(2, c.rss.size() - 1)];  // after start-up
    const long max = c.rss.empty() ? 0 : *std::max_element(c.rss.begin(), c.rss.end());
    const long last = c.rss.empty() ? 0 : c.rss.back();
    std::printf("%-28s %7.2f %7.2f %12.2f %7ld/%-6ld %8s %8.1f %8.1f %8.1f\n", who, c.wallS, c.cpuS, perFrame,
                c.frames, expected, c.rate.c_str(), first / 1024.0, max / 1024.0, last / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
    testsupport::XvfbServer xvfb(kW, kH);
    testsupport::PulseServer pulse;
    if (!xvfb.ok()) {
        std::fprintf(stderr, "recording_cost_bench: Xvfb did not start\n");
        return 1;
    }
    // A moving picture, so that every frame has something to encode.
    const pid_t scene = testsupport::Spawn({ENGINE_SCENE_PROGRAM});
    SleepMs(1000);
    testsupport::TempDir folder, home, runtime, out;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("KTWIN_BACKEND");
    if (testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}) != 0) {
        std::fprintf(stderr, "recording_cost_bench: cannot copy %s\n", KT_DIST_DIR);
        return 1;
    }
    const Cost ours = Ours(folder.path(), out / "ours.avi", seconds);
    const Cost theirs = Ffmpeg(xvfb.display(), out / "ffmpeg.avi", seconds);
    testsupport::Terminate(scene, 500);

    std::printf("full screen %dx%d at %d fps, x264 ultrafast crf 23, %d s, one after the other\n", kW, kH, kFps,
                seconds);
    std::printf("%-28s %7s %7s %12s %14s %8s %8s %8s %8s\n", "", "wall s", "cpu s", "cpu ms/frame", "frames/expect",
                "rate", "RSS1 MB", "max MB", "last MB");
    Print("orvalo (main window)", ours);
    Print("ffmpeg -f x11grab", theirs);
    if (ours.ok && theirs.ok && ours.frames > 0 && theirs.frames > 0)
        std::printf("CPU per frame, ours / ffmpeg: %.2f (goal <= 0.6)\n",
                    (ours.cpuS / ours.frames) / (theirs.cpuS / theirs.frames));
    std::vector<double> answered;
    int lost = 0;
    for (double ms : ours.answerMs) {
        if (ms < 0)
            ++lost;
        else
            answered.push_back(ms);
    }
    std::sort(answered.begin(), answered.end());
    if (!answered.empty())
        std::printf("pointer answer while recording (Stop hover on and off): median %.1f ms, max %.1f ms, "
                    "%zu answered, %d without a change in 1 s (goal <= 50 ms)\n",
                    answered[answered.size() / 2], answered.back(), answered.size(), lost);
    else if (ours.ok)
        std::printf("pointer answer while recording: no visible change in %d tries\n", lost);
    return ours.ok && theirs.ok ? 0 : 1;
}

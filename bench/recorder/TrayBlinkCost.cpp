// What the tray icon and the blinking area frame cost while recording: two
// 1920 x 1080, 30 fps screen recordings made from the main window in one
// run, side by side,
//
//   tray + "Custom Area" (0, 0, 1920 x 1080): the test tray docks the icon,
//       its tip is rewritten every second and the area frame blinks;
//   no tray, "Full Screen": neither.
//
// For each: CPU per encoded frame (utime + stime of the orvalo process from
// /proc, from the click on Start to a finished file, over the frames
// ffprobe counts), frames in the file against the frames the recording's
// wall-clock length asks for, and the resident set at the start and the
// end of the recording.
//
//   build/bin/recorder_tray_cost_bench [SECONDS]     (default 60 s)
//
// Runs a private Xvfb and PulseAudio, showing the engine tests' moving
// scene; run by hand, never by ctest.

#include "BenchMeasure.h"
#include "MainWindowDriver.h"

#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "TrayHostProcess.h"
#include "XvfbServer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using benchrecorder::WaitFor;
constexpr int kW = 1920, kH = 1080;
constexpr int kFrameRateIndex = 7;  // "30" in the screen frame-rate list
constexpr double kFps = 30.0;

using benchrecorder::CpuSeconds;
using benchrecorder::FinishedAvi;
using benchrecorder::FramesInFile;
using benchrecorder::FileSize;

// The resident set in MiB.
double RssMiB(pid_t pid) { return benchrecorder::RssKb(pid) / 1024.0; }

struct Result {
    bool ok = false;
    std::string why;
    double cpu = 0;        // s, Start click to finished file
    double wall = 0;       // s, Start click to Stop click
    long frames = -1;      // in the file
    double rssStart = -1;  // MiB, once the file exists
    double rssEnd = -1;    // MiB, just before Stop
};

Result Record(const std::string& folder, const std::string& file, bool trayAndArea, int seconds) {
    Result r;
    std::unique_ptr<testsupport::TrayHostProcess> tray;
    if (trayAndArea) {
        tray = std::make_unique<testsupport::TrayHostProcess>(KT_TRAY_HOST);
        if (!WaitFor([&] { return tray->Ready(); }, 5000, 20)) {
            r.why = "the test tray did not start";
            return r;
        }
    }
    benchrecorder::MainWindowDriver orvalo(folder);
    if (!orvalo.Launch()) {
        r.why = "the main window did not come up";
        return r;
    }
    if (trayAndArea && !WaitFor([&] { return !tray->DockedIcons().empty(); }, 10000, 20)) {
        r.why = "no icon docked";
        return r;
    }
    if (trayAndArea)
        orvalo.ChooseCustomArea(0, 0, kW, kH);
    else
        orvalo.ChooseFullScreen();
    if (!orvalo.ChooseFrameRate(kFrameRateIndex)) {
        r.why = "the frame-rate list did not open";
        return r;
    }
    orvalo.SetOutputFile(file);

    const pid_t pid = orvalo.Pid();
    const double cpu0 = CpuSeconds(pid);
    const auto t0 = Clock::now();
    orvalo.ClickStart();
    if (!WaitFor([&] { return FileSize(file) >= 0; }, 20000, 10)) {
        r.why = "no file";
        return r;
    }
    r.rssStart = RssMiB(pid);
    // The recording's length is the measurement's subject.
    std::this_thread::sleep_until(t0 + std::chrono::seconds(seconds));
    r.rssEnd = RssMiB(pid);
    if (!orvalo.BringBack()) {
        r.why = "the window did not come back";
        return r;
    }
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    orvalo.ClickStop();
    if (!WaitFor([&] { return FinishedAvi(file); }, 60000, 20)) {
        r.why = "the file was not finished";
        return r;
    }
    r.cpu = CpuSeconds(pid) - cpu0;
    orvalo.Quit();
    r.frames = FramesInFile(file);
    r.ok = r.frames > 0;
    if (!r.ok) r.why = "ffprobe counted no frames";
    return r;
}

void Print(const char* who, const Result& r) {
    if (!r.ok) {
        std::printf("%-30s failed: %s\n", who, r.why.c_str());
        return;
    }
    const long expected = std::lround(r.wall * kFps);
    std::printf("%-30s %8.2f %10.2f %8ld %9ld %9.1f %9.1f\n", who, 1000.0 * r.cpu / r.frames, r.cpu, r.frames,
                expected, r.rssStart, r.rssEnd);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    testsupport::XvfbServer xvfb(kW, kH);
    testsupport::PulseServer pulse;
    if (!xvfb.ok()) {
        std::fprintf(stderr, "recorder_tray_cost_bench: Xvfb did not start\n");
        return 1;
    }
    // A moving picture, so that every frame has something to encode.
    const pid_t scene = testsupport::Spawn({ENGINE_SCENE_PROGRAM});
    testsupport::TempDir folder, home, runtime, out;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("KTWIN_BACKEND");
    if (testsupport::Run({"cp", "-a", std::string(KT_DIST_DIR) + "/.", folder.path()}) != 0) {
        std::fprintf(stderr, "recorder_tray_cost_bench: cannot copy %s\n", KT_DIST_DIR);
        return 1;
    }
    const Result with = Record(folder.path(), out / "tray-area.avi", true, seconds);
    const Result without = Record(folder.path(), out / "full.avi", false, seconds);
    testsupport::Terminate(scene, 500);

    std::printf("%dx%d, %.0f fps screen recordings of %d s from the main window\n", kW, kH, kFps, seconds);
    std::printf("%-30s %8s %10s %8s %9s %9s %9s\n", "", "ms/frame", "cpu s", "frames", "expected", "rss0 MiB",
                "rss1 MiB");
    Print("tray + Custom Area (blinking)", with);
    Print("no tray, Full Screen", without);
    if (with.ok && without.ok) {
        const double a = with.cpu / with.frames, b = without.cpu / without.frames;
        std::printf("CPU per frame, tray and blinking against neither: %+.1f %%\n", 100.0 * (a - b) / b);
    }
    return with.ok && without.ok ? 0 : 1;
}

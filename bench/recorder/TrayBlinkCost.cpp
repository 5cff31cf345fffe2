// What the tray icon and the blinking area frame cost while recording:
// 1920 x 1080, 30 fps screen recordings made from the main window in one
// run, side by side, in five set-ups that separate the causes:
//
//   Full Screen                      no tray, no frame (the reference)
//   Full Screen + tray               the test tray docks the icon; it blinks
//                                    and its tip is rewritten every tick
//   Custom Area, no frame            "Custom Area" (0, 0, 1920 x 1080), the
//                                    same picture as Full Screen; the area
//                                    frame switched off for the benchmark
//                                    (ORVALO_BENCH_NO_AREA_FRAME=1)
//   Custom Area + frame              the frame blinks around the area
//   Custom Area + frame + tray       both, as a user meets them
//
// The set-ups take turns for ROUNDS rounds, every second round in reverse
// order (ABCDE EDCBA ABCDE ...), so that the load other programs put on
// the machine, and any drift of it, falls on all of them alike.
//
// For each recording: CPU per encoded frame (utime + stime of the orvalo
// process, all its threads, from /proc, from the click on Start to a
// finished file, over the frames ffprobe counts); the part of it spent on
// the UI thread (where timer 2, timer 3, the tray and the frame run); the
// CPU the X server and the test tray spent meanwhile, per frame (their work
// is not ours, but it shows where the drawing went); frames in the file
// against the frames the recording's wall-clock length asks for. The table
// gives the median of the rounds per set-up, then every recording.
//
//   build/bin/recorder_tray_cost_bench [SECONDS [ROUNDS [KEEP_DIR]]]
//
// Defaults: 60 s, 2 rounds; with KEEP_DIR the recordings are kept there
// (to look at what each set-up recorded), else deleted once measured.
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchrecorder::WaitFor;
constexpr int kW = 1920, kH = 1080;
constexpr int kFrameRateIndex = 7;  // "30" in the screen frame-rate list
constexpr double kFps = 30.0;

using benchrecorder::CpuSeconds;
using benchrecorder::FileSize;
using benchrecorder::FinishedAvi;
using benchrecorder::FramesInFile;
using benchrecorder::MainThreadCpuSeconds;

struct Setup {
    const char* name;
    bool customArea;
    bool frame;  // only with customArea: the frame blinks around the custom area alone
    bool tray;
};

const Setup kSetups[] = {
    {"Full Screen", false, false, false},
    {"Full Screen + tray", false, false, true},
    {"Custom Area, no frame", true, false, false},
    {"Custom Area + frame", true, true, false},
    {"Custom Area + frame + tray", true, true, true},
};
constexpr int kSetupCount = static_cast<int>(sizeof kSetups / sizeof kSetups[0]);

struct Result {
    bool ok = false;
    std::string why;
    double cpu = 0;     // s, orvalo, Start click to finished file
    double uiCpu = 0;   // s, of it on the UI thread
    double xCpu = 0;    // s, the X server meanwhile
    double trayCpu = 0; // s, the test tray meanwhile
    double wall = 0;    // s, Start click to Stop click
    long frames = -1;   // in the file
    long Expected() const { return std::lround(wall * kFps); }
    double MsPerFrame(double s) const { return 1000.0 * s / static_cast<double>(frames); }
};

Result Record(const std::string& folder, const std::string& file, const Setup& setup, int seconds, pid_t xserver) {
    Result r;
    std::unique_ptr<testsupport::TrayHostProcess> tray;
    if (setup.tray) {
        tray = std::make_unique<testsupport::TrayHostProcess>(KT_TRAY_HOST);
        if (!WaitFor([&] { return tray->Ready(); }, 5000, 20)) {
            r.why = "the test tray did not start";
            return r;
        }
    }
    if (setup.customArea && !setup.frame)
        setenv("ORVALO_BENCH_NO_AREA_FRAME", "1", 1);
    else
        unsetenv("ORVALO_BENCH_NO_AREA_FRAME");
    benchrecorder::MainWindowDriver orvalo(folder);
    const bool launched = orvalo.Launch();
    unsetenv("ORVALO_BENCH_NO_AREA_FRAME");
    if (!launched) {
        r.why = "the main window did not come up";
        return r;
    }
    if (setup.tray && !WaitFor([&] { return !tray->DockedIcons().empty(); }, 10000, 20)) {
        r.why = "no icon docked";
        return r;
    }
    if (setup.customArea)
        orvalo.ChooseCustomArea(0, 0, kW, kH);
    else
        orvalo.ChooseFullScreen();
    if (!orvalo.ChooseFrameRate(kFrameRateIndex)) {
        r.why = "the frame-rate list did not open";
        return r;
    }
    orvalo.SetOutputFile(file);

    const pid_t pid = orvalo.Pid();
    const pid_t trayPid = tray ? tray->pid() : -1;
    const double cpu0 = CpuSeconds(pid), ui0 = MainThreadCpuSeconds(pid), x0 = CpuSeconds(xserver),
                 tray0 = trayPid > 0 ? CpuSeconds(trayPid) : 0;
    const auto t0 = Clock::now();
    orvalo.ClickStart();
    if (!WaitFor([&] { return FileSize(file) >= 0; }, 20000, 10)) {
        r.why = "no file";
        return r;
    }
    // The recording's length is the measurement's subject.
    std::this_thread::sleep_until(t0 + std::chrono::seconds(seconds));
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
    r.uiCpu = MainThreadCpuSeconds(pid) - ui0;
    r.xCpu = CpuSeconds(xserver) - x0;
    r.trayCpu = trayPid > 0 ? CpuSeconds(trayPid) - tray0 : 0;
    orvalo.Quit();
    r.frames = FramesInFile(file);
    r.ok = r.frames > 0;
    if (!r.ok) r.why = "ffprobe counted no frames";
    return r;
}

const char* kHeader = "%-28s %9s %9s %9s %9s %7s %8s %7s\n";
const char* kRow = "%-28s %9.2f %9.3f %9.2f %9.3f %7ld %8ld %7ld\n";

void PrintHeader() {
    std::printf(kHeader, "", "ms/frame", "UI ms/fr", "X ms/fr", "tray ms", "frames", "expected", "dropped");
}

void PrintRow(const char* who, const Result& r) {
    if (!r.ok) {
        std::printf("%-28s failed: %s\n", who, r.why.c_str());
        return;
    }
    std::printf(kRow, who, r.MsPerFrame(r.cpu), r.MsPerFrame(r.uiCpu), r.MsPerFrame(r.xCpu), r.MsPerFrame(r.trayCpu),
                r.frames, r.Expected(), std::max(0L, r.Expected() - r.frames));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The median of each column over the rounds that succeeded; frames and
// drops summed.
Result MedianOf(const std::vector<Result>& all) {
    std::vector<double> cpu, ui, x, tray;
    Result m;
    m.frames = 0;
    double wall = 0;
    for (const Result& r : all) {
        if (!r.ok) continue;
        const double f = static_cast<double>(r.frames);
        cpu.push_back(r.cpu / f);
        ui.push_back(r.uiCpu / f);
        x.push_back(r.xCpu / f);
        tray.push_back(r.trayCpu / f);
        m.frames += r.frames;
        wall += r.wall;
    }
    if (cpu.empty()) {
        m.why = "every round failed";
        return m;
    }
    m.ok = true;
    m.wall = wall;
    const double f = static_cast<double>(m.frames);
    m.cpu = Median(cpu) * f;
    m.uiCpu = Median(ui) * f;
    m.xCpu = Median(x) * f;
    m.trayCpu = Median(tray) * f;
    return m;
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const std::string keep = argc > 3 ? argv[3] : "";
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

    std::vector<std::vector<Result>> results(kSetupCount);
    std::vector<double> loads;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < kSetupCount; ++k) {
            const int i = round % 2 ? kSetupCount - 1 - k : k;
            loads.push_back(LoadAverage());
            const std::string name = "r" + std::to_string(round + 1) + "-s" + std::to_string(i + 1) + ".avi";
            const std::string file = keep.empty() ? out / name : keep + "/" + name;
            results[i].push_back(Record(folder.path(), file, kSetups[i], seconds, xvfb.pid()));
            if (keep.empty()) std::remove(file.c_str());
        }
    }
    testsupport::Terminate(scene, 500);

    std::printf("%dx%d, %.0f fps screen recordings of %d s from the main window, %d round(s), "
                "set-ups taking turns (ABCDE EDCBA ...)\n",
                kW, kH, kFps, seconds, rounds);
    std::printf("load average (1 min) at the starts: min %.2f, median %.2f, max %.2f; %ld processors\n",
                *std::min_element(loads.begin(), loads.end()), Median(loads),
                *std::max_element(loads.begin(), loads.end()), sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("median per set-up (frames, expected and dropped summed over the rounds):\n");
    PrintHeader();
    std::vector<Result> medians;
    for (int i = 0; i < kSetupCount; ++i) {
        medians.push_back(MedianOf(results[i]));
        PrintRow(kSetups[i].name, medians.back());
    }
    std::printf("every recording, in the order made:\n");
    PrintHeader();
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < kSetupCount; ++k) {
            const int i = round % 2 ? kSetupCount - 1 - k : k;
            const std::string who = std::to_string(round + 1) + " " + kSetups[i].name;
            PrintRow(who.c_str(), results[i][round]);
        }
    bool allOk = true;
    for (const Result& m : medians) allOk = allOk && m.ok;
    if (allOk) {
        const double ref = medians[0].cpu / medians[0].frames;
        std::printf("CPU per frame against Full Screen (median):\n");
        for (int i = 1; i < kSetupCount; ++i)
            std::printf("  %-28s %+6.1f %%\n", kSetups[i].name,
                        100.0 * (medians[i].cpu / medians[i].frames - ref) / ref);
    }
    return allOk ? 0 : 1;
}

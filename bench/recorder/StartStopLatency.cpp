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

#include "BenchMeasure.h"
#include "MainWindowDriver.h"

#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

using benchrecorder::WaitFor;

using benchrecorder::FinishedAvi;

// Whether the first video frame reached the disk: a "00dc" chunk after "movi".
bool HasFirstFrame(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t movi = data.find("movi");
    return movi != std::string::npos && data.find("00dc", movi) != std::string::npos;
}

struct Result {
    double startMs = -1, stopMs = -1;
};

// One recording made from the recorder's main window.
Result Ours(const std::string& folder, const std::string& file, int seconds) {
    Result r;
    benchrecorder::MainWindowDriver orvalo(folder);
    if (!orvalo.Launch()) return r;
    orvalo.SetOutputFile(file);

    const auto t0 = Clock::now();
    orvalo.ClickStart();
    if (WaitFor([&] { return HasFirstFrame(file); }, 20000)) r.startMs = Since(t0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));  // the recording's length
    if (!orvalo.BringBack()) return r;
    const auto t1 = Clock::now();
    orvalo.ClickStop();
    if (WaitFor([&] { return FinishedAvi(file); }, 30000)) r.stopMs = Since(t1);
    return r;
}

// The same recording by ffmpeg.
Result Ffmpeg(const std::string& display, const std::string& file, int seconds) {
    Result r;
    const auto t0 = Clock::now();
    const benchrecorder::FfmpegGrab grab = benchrecorder::StartFfmpegGrab(display, kW, kH, 15, {}, file);
    if (grab.pid < 0) return r;
    if (WaitFor([&] { return HasFirstFrame(file); }, 20000)) r.startMs = Since(t0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto t1 = Clock::now();
    const bool asked = ::write(grab.stdinFd, "q", 1) == 1;
    ::close(grab.stdinFd);
    if (!asked) return r;
    waitpid(grab.pid, nullptr, 0);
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

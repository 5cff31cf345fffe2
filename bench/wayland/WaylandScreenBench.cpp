// Records a changing 1920x1080 screen at 30 fps for a while (60 s unless
// given) three ways, one after the other in one run:
//   - our engine through the desktop portal on a headless Wayland desktop,
//   - our engine through X11 (MIT-SHM) on Xvfb,
//   - grim, the usual screenshot tool of such desktops, once per frame.
// Both engine runs record the same picture, the engine tests' moving scene
// (on Wayland through the compositor's X server), so that their CPU per
// frame compares; "terminal" records a terminal running top on Wayland
// instead (text costs the encoder far more than the scene's flat colours).
// Prints CPU per recorded frame, split by thread (the capture thread: fetch,
// cut, colour conversion; the encoder thread; the PipeWire thread: receive
// and convert), the frames dropped and why, frames taken a period or more
// late, and the CPU the Wayland desktop's own processes spent meanwhile.
// CPU per frame is the fair figure on a shared machine; the load average is
// printed before and after each run.
//
//   build/bin/wayland_screen_bench [SECONDS] [scene|terminal]
#include "KtCaptureEngine.h"
#include "PortalScreenCast.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "WaylandDesktop.h"
#include "XvfbServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

double CpuSeconds(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// User + system clock ticks from a /proc stat file (fields 14 and 15).
unsigned long long StatCpu(const std::string& path) {
    std::string stat;
    std::getline(std::ifstream(path), stat);
    if (stat.rfind(')') == std::string::npos) return 0;
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return utime + stime;
}

// CPU seconds of this process's thread named `name`, 0 if there is none.
double ThreadCpu(const std::string& name) {
    double total = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string base = std::string("/proc/self/task/") + e->d_name;
            std::string comm;
            std::getline(std::ifstream(base + "/comm"), comm);
            if (comm != name) continue;
            total += StatCpu(base + "/stat") / tick;
        }
        closedir(d);
    }
    return total;
}

// CPU seconds of the processes whose XDG_RUNTIME_DIR is `runtime` (the
// private desktop's compositor, portal, PipeWire and clients), alive now.
double DesktopCpu(const std::string& runtime) {
    double total = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string key = "XDG_RUNTIME_DIR=" + runtime + std::string(1, '\0');
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const std::string base = std::string("/proc/") + e->d_name;
            std::ifstream env(base + "/environ", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
            if (text.find(key) == std::string::npos) continue;
            total += StatCpu(base + "/stat") / tick;
        }
        closedir(d);
    }
    return total;
}

struct Result {
    double cpu = 0;
    long frames = 0, due = 0, dropped = 0, skipped = 0, queueFull = 0, late = 0;
    double maxLateMs = 0;
    double captureCpu = 0, encodeCpu = 0, receiveCpu = -1;
    unsigned long long pictures = 0;
    std::string load0, load1;
};

std::string Load() {
    std::string text;
    std::getline(std::ifstream("/proc/loadavg"), text);
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

Result Record(const std::string& path, int seconds, bool portal) {
    KtCaptureEngine e;
    e.SetMode(4);
    e.SetRendererMode(3);
    e.SetScreenFullScreen(true);
    e.SetScreenFrameRate(30);
    e.SetScreenCaptureCursor(true);
    e.SetAudioRecordEnabled(false);
    e.SetAudioPlaybackEnabled(false);
    e.SetVideoCodecEnabled(true);
    e.SetVideoCodec(L"MJPEG Compressor");
    e.SetOutputFormat(0);
    e.SetOutputFile(std::wstring(path.begin(), path.end()));
    Result r;
    r.load0 = Load();
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    e.StartCapture();
    if (!e.IsCapturing()) {
        std::fprintf(stderr, "cannot start: %s\n", e.LastError().c_str());
        return r;
    }
    std::shared_ptr<kte::PortalScreenCast> cast;
    uint64_t serial0 = 0;
    double receive0 = 0;
    if (portal) {
        std::string error;
        cast = kte::PortalScreenCast::Acquire(true, 30, error);  // the recording's own cast
        if (cast) serial0 = cast->Serial();
        receive0 = ThreadCpu("orvalo-screen");
    }
    const double capture0 = ThreadCpu("orvalo-capture"), encode0 = ThreadCpu("orvalo-encode");
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    if (cast) {
        r.pictures = cast->Serial() - serial0;
        r.receiveCpu = ThreadCpu("orvalo-screen") - receive0;
    }
    r.captureCpu = ThreadCpu("orvalo-capture") - capture0;
    r.encodeCpu = ThreadCpu("orvalo-encode") - encode0;
    e.StopCapture();
    r.cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    r.load1 = Load();
    const KtCaptureStats s = e.Stats();
    r.frames = static_cast<long>(s.framesEncoded);
    r.due = static_cast<long>(s.framesDue);
    r.dropped = static_cast<long>(s.framesDropped);
    r.skipped = static_cast<long>(s.framesSkipped);
    r.queueFull = static_cast<long>(s.framesQueueFull);
    r.late = static_cast<long>(s.framesLate);
    r.maxLateMs = s.maxLateMs;
    return r;
}

void Print(const char* label, const Result& r) {
    const double per = r.frames ? 1000.0 / r.frames : 0.0;
    std::printf("%-32s %7.2f %6ld %6ld %9.2f %9.2f %9.2f %7ld %5ld %5ld %6ld %8.0f   load %s -> %s\n", label, r.cpu, r.frames, r.due,
                r.cpu * per, r.captureCpu * per, r.encodeCpu * per, r.dropped, r.skipped, r.queueFull, r.late, r.maxLateMs,
                r.load0.c_str(), r.load1.c_str());
    if (r.receiveCpu >= 0 && r.pictures > 0)
        std::printf("%-32s receive+convert %.2f ms CPU per picture over %llu pictures\n", "  PipeWire thread", 1000 * r.receiveCpu / r.pictures,
                    r.pictures);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const bool terminal = argc > 2 && std::string(argv[2]) == "terminal";
    testsupport::TempDir dir;
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    std::printf("%d s at 30 fps, 1920x1080, MJPEG; CPU in s, per frame in ms; late: frames taken a period or more late, max in ms\n",
                seconds);
    std::printf("%-32s %7s %6s %6s %9s %9s %9s %7s %5s %5s %6s %8s\n", "recorder", "cpu", "frames", "due", "cpu/frame", "capture",
                "encode", "dropped", "skip", "queue", "late", "max late");
    {
        testsupport::WaylandDesktop desktop(1920, 1080, SCREENCOPY_SHIM, !terminal);
        if (!desktop.ok()) {
            std::fprintf(stderr, "no Wayland desktop: %s\n", desktop.why().c_str());
            return 1;
        }
        const pid_t content = terminal ? desktop.StartClient({"foot", "--", "top", "-d", "0.1"})
                                       : testsupport::Spawn({"env", "DISPLAY=" + desktop.XDisplay(), ENGINE_SCENE_PROGRAM});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        setenv("ORVALO_SCREEN_SOURCE", "portal", 1);
        const std::string runtime = desktop.LogFolder() + "/run";
        const double desktop0 = DesktopCpu(runtime);
        Print(terminal ? "engine, portal (Wayland), top" : "engine, portal (Wayland), scene", Record(dir / "portal.avi", seconds, true));
        // Not in the line above: the desktop's own work for the cast, which
        // competes with the engine for the same cores.
        std::printf("%-32s %7.2f   (compositor, its X server, portal, PipeWire, the client over the recording)\n",
                    "  the Wayland desktop's processes", DesktopCpu(runtime) - desktop0);

        // grim: one screenshot per frame time, as a recorder built on it would.
        const int shots = 60;
        const double child0 = CpuSeconds(RUSAGE_CHILDREN);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < shots; ++i) testsupport::Run({"grim", "-t", "ppm", dir / "shot.ppm"});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = CpuSeconds(RUSAGE_CHILDREN) - child0;
        std::printf("%-32s %7.2f %6d %6s %9.2f   (ppm, no encoding) %.1f ms wall per shot (%.1f fps at most)\n", "grim per frame", cpu,
                    shots, "-", 1000 * cpu / shots, 1000 * wall / shots, shots / wall);
        testsupport::Terminate(content);
    }
    {
        testsupport::XvfbServer xvfb(1920, 1080, 24);
        const pid_t scene = testsupport::Spawn({ENGINE_SCENE_PROGRAM});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        setenv("ORVALO_SCREEN_SOURCE", "x11", 1);
        Print("engine, X11 MIT-SHM (Xvfb), scene", Record(dir / "x11.avi", seconds, false));
        testsupport::Terminate(scene);
    }
    return 0;
}

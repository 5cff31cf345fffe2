/*
 * Measures a recording from outside the program that makes it: the file's own bytes tell whether
 * an AVI is complete, text files under /proc give CPU time and memory, and ffprobe counts frames.
 * The readers keep no state between calls, so the CPU used over a stretch is the difference of two
 * readings. The numeric readers return -1 on failure, which callers must check before subtracting.
 * StartFfmpegGrab leaves a child process and an open pipe end behind, both for the caller to end.
 */
#include "BenchMeasure.h"

#include "Subprocess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace benchrecorder {

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

bool FinishedAvi(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[8] = {};
    if (!f.read(reinterpret_cast<char*>(h), 8) || std::memcmp(h, "RIFF", 4) != 0) return false;
    // Little-endian, and without the 8 bytes of tag and size: a file of 1008 bytes must say 1000.
    // The top byte is widened before the shift, so that 128 or more there cannot make the result
    // negative.
    const long long riff = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<long long>(h[7]) << 24);
    return riff > 0 && riff + 8 == FileSize(path);
}

namespace {

// utime + stime from a /proc stat file, in seconds.
double StatCpuSeconds(const std::string& statPath) {
    std::ifstream f(statPath);
    std::string line;
    if (!std::getline(f, line)) return -1;
    const size_t close = line.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    // Past the ") " the next word is field 3, as pid and name were 1 and 2; hence the count from 3
    // to reach utime at 14 and stime at 15. Both are in clock ticks: at 100 a second, 250 ticks
    // give 2.5.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double CpuSeconds(pid_t pid) { return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

double MainThreadCpuSeconds(pid_t pid) {
    const std::string p = std::to_string(pid);
    return StatCpuSeconds("/proc/" + p + "/task/" + p + "/stat");
}

long RssKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long FramesInFile(const std::string& path) {
    std::string text;
    if (testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path},
                         &text) != 0)
        return -1;
    return std::atol(text.c_str());
}

FfmpegGrab StartFfmpegGrab(const std::string& display, int w, int h, int fps, const std::vector<std::string>& extra,
                           const std::string& file) {
    FfmpegGrab g;
    int in[2];
    if (pipe(in) != 0) return g;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    // If the child kept this write end, it would never see end of file after the caller closes its
    // own.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    const int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&fa, devnull, STDERR_FILENO);
    std::vector<std::string> argv = {"ffmpeg", "-y", "-loglevel", "error", "-f", "x11grab",
                                     "-framerate", std::to_string(fps), "-video_size",
                                     std::to_string(w) + "x" + std::to_string(h), "-i", display,
                                     "-c:v", "libx264", "-preset", "ultrafast", "-crf", "23", "-bf", "0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (const char* s : {"-pix_fmt", "yuv420p"}) argv.push_back(s);
    argv.push_back(file);
    // Pointers are taken only once the last string is in, since a growing vector moves its
    // strings.
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&g.pid, "ffmpeg", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(devnull);
    if (rc != 0) {
        std::fprintf(stderr, "cannot run ffmpeg: %s\n", std::strerror(rc));
        ::close(in[1]);
        // After a failed spawn the pid's content is unspecified, so it is set back to the value
        // callers test.
        g.pid = -1;
        return g;
    }
    g.stdinFd = in[1];
    return g;
}

}  // namespace benchrecorder

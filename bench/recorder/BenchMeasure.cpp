#include "BenchMeasure.h"

#include "Subprocess.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace benchrecorder {

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

bool FinishedAvi(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[8] = {};
    if (!f.read(reinterpret_cast<char*>(h), 8) || std::memcmp(h, "RIFF", 4) != 0) return false;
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

}  // namespace benchrecorder

#include "Watchdog.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// What runs once the time is up uses no allocator, no stdio lock and no
// other lock that a stuck thread might hold: plain system calls on stack
// buffers.

// The parent pid from /proc/PID/stat ("pid (comm) state ppid ..."); the name
// may hold spaces and parentheses, so the fields are read after the last ')'.
pid_t ParentOf(const char* pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return -1;
    buf[n] = '\0';
    const char* paren = std::strrchr(buf, ')');
    if (!paren || paren[1] != ' ' || !paren[2] || paren[3] != ' ') return -1;
    return static_cast<pid_t>(std::strtol(paren + 4, nullptr, 10));
}

// SIGKILL to every process this one started and has not reaped.
void KillChildren() {
    const int dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const pid_t self = getpid();
    alignas(8) char buf[8192];
    for (;;) {
        const long n = syscall(SYS_getdents64, dir, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            unsigned short reclen;
            std::memcpy(&reclen, buf + off + 16, sizeof reclen);
            const char* name = buf + off + 19;
            if (name[0] >= '1' && name[0] <= '9' && ParentOf(name) == self)
                kill(static_cast<pid_t>(std::strtol(name, nullptr, 10)), SIGKILL);
            off += reclen;
        }
    }
    close(dir);
}

}  // namespace

double TimeFactor() {
    const char* v = std::getenv("ORVALO_TEST_TIME_FACTOR");
    const double f = v ? std::atof(v) : 1.0;
    return f >= 1.0 ? f : 1.0;
}

Watchdog::Watchdog(int seconds, std::string what) {
    const auto limit = std::chrono::duration<double>(seconds * TimeFactor());
    m_thread = std::thread([this, limit, what] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, limit, [this] { return m_done; })) {
            char line[256];
            const int len = std::snprintf(line, sizeof line, "watchdog: %s still running after %.0f s, ending the test\n",
                                          what.c_str(), limit.count());
            if (len > 0) (void)!write(STDERR_FILENO, line, std::min<size_t>(static_cast<size_t>(len), sizeof line - 1));
            KillChildren();
            _exit(kExitStatus);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

}  // namespace testsupport

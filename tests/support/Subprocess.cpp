#include "Subprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// What execvp would run for `name`: itself when it holds a '/', else the
// first executable of that name in PATH. Empty when there is none.
std::string Resolve(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd) {
    if (argv.empty()) return -1;
    // Everything the child needs is made before fork: between fork and exec
    // it may only make async-signal-safe calls (other threads may hold
    // malloc's locks).
    const std::string program = Resolve(argv[0]);
    if (program.empty()) return -1;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
        if (stderrFd >= 0) dup2(stderrFd, STDERR_FILENO);
        // Dies with the test process, however that ends (a watchdog's
        // abort, SIGKILL): no server of a test outlives it. The signal
        // comes when the forking thread ends, so test threads that spawn
        // must outlive their children. Had the parent already gone before
        // this call, nobody would send it: check.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        execv(program.c_str(), args.data());
        const int error = errno;
        ssize_t n = write(report[1], &error, sizeof error);
        (void)n;
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

int Run(const std::vector<std::string>& argv, std::string* output, std::string* errors) {
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (output && pipe(out) != 0) return -1;
    if (errors && pipe(err) != 0) {
        if (output) {
            close(out[0]);
            close(out[1]);
        }
        return -1;
    }
    pid_t pid = Spawn(argv, out[1], err[1]);
    for (int fd : {out[1], err[1]})
        if (fd >= 0) close(fd);
    if (pid < 0) {
        for (int fd : {out[0], err[0]})
            if (fd >= 0) close(fd);
        return -1;
    }
    // Both pipes at once, so that a child filling one is never stuck while
    // the other is read.
    struct Stream {
        int fd;
        std::string* text;
    } streams[2] = {{out[0], output}, {err[0], errors}};
    for (;;) {
        pollfd fds[2];
        nfds_t n = 0;
        for (const Stream& st : streams)
            if (st.fd >= 0) fds[n++] = pollfd{st.fd, POLLIN, 0};
        if (n == 0) break;
        if (poll(fds, n, -1) < 0) continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            for (Stream& st : streams) {
                if (st.fd != fds[i].fd) continue;
                char buf[4096];
                ssize_t got = read(st.fd, buf, sizeof buf);
                if (got > 0) {
                    st.text->append(buf, static_cast<size_t>(got));
                } else {
                    close(st.fd);
                    st.fd = -1;
                }
            }
        }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GroupReaper::GroupReaper(pid_t group) {
    if (group <= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here: see Spawn. A session of
        // its own, so that a terminal's Ctrl+C to the test does not end the
        // reaper before it has done its job; forked once more, so that it is
        // no child of the test process (whose watchdog kills its children
        // on the way out); no descriptor of the test's but the pipe, so that
        // it holds nothing open that others wait on.
        setsid();
        if (fork() != 0) _exit(0);
        dup2(fds[0], STDIN_FILENO);
        close_range(STDOUT_FILENO, ~0U, 0);
        char byte = 0;
        ssize_t got;
        do {
            got = read(STDIN_FILENO, &byte, 1);
        } while (got < 0 && errno == EINTR);
        // A byte: released. End of file: the test process has gone.
        if (got <= 0) kill(-group, SIGKILL);
        _exit(0);
    }
    close(fds[0]);
    if (child < 0) {
        close(fds[1]);
        return;
    }
    waitpid(child, nullptr, 0);
    m_fd = fds[1];
}

GroupReaper::~GroupReaper() { Release(); }

void GroupReaper::Release() {
    if (m_fd < 0) return;
    const char byte = 1;
    ssize_t n = write(m_fd, &byte, 1);
    (void)n;
    close(m_fd);
    m_fd = -1;
}

void Terminate(pid_t pid, int graceMs) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace testsupport

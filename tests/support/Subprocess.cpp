#include "Subprocess.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&fa, stderrFd, STDERR_FILENO);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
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

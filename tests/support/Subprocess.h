#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts argv[0] with the given arguments (looked up in PATH), never through a
// shell. Returns the child's pid, or -1. The child is killed (SIGKILL) when
// the test process ends, also when it is killed or aborted by its watchdog;
// the kernel drops that arrangement when the child changes its user, and
// it does not reach the child's own children (see GroupReaper).
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1, int stderrFd = -1);

// Runs a command to completion; returns its exit status (or -1) and, when
// `output` or `errors` is given, what it printed on stdout or stderr.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr);

// Kills a process group with SIGKILL when the test process ends without
// having released it first, however it ends: for children that the death
// signal of Spawn does not reach (those that change their user, and their
// own children). A small process of its own waits on a pipe that only the
// test process holds. Destruction releases the group (its owner has
// stopped it in order).
class GroupReaper {
public:
    explicit GroupReaper(pid_t group);
    ~GroupReaper();
    GroupReaper(const GroupReaper&) = delete;
    GroupReaper& operator=(const GroupReaper&) = delete;
    void Release();

private:
    int m_fd = -1;  // the pipe's writing end; its end of file is the signal
};

// Sends SIGTERM, waits up to `graceMs`, then SIGKILL. Safe to call with -1.
void Terminate(pid_t pid, int graceMs = 2000);

}  // namespace testsupport

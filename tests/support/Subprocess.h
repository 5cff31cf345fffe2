#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts argv[0] with the given arguments (looked up in PATH), never through a
// shell. Returns the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1, int stderrFd = -1);

// Runs a command to completion; returns its exit status (or -1) and, when
// `output` or `errors` is given, what it printed on stdout or stderr.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr);

// Sends SIGTERM, waits up to `graceMs`, then SIGKILL. Safe to call with -1.
void Terminate(pid_t pid, int graceMs = 2000);

}  // namespace testsupport

#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts argv[0] with the given arguments (looked up in PATH), never through a
// shell. Returns the child's pid, or -1. Output goes to the given descriptors
// when they are not -1.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1, int stderrFd = -1);

// Runs a command to completion; returns its exit status (or -1) and, when
// `output` is given, what it printed on stdout.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr);

// Sends SIGTERM, waits up to `graceMs`, then SIGKILL. Safe to call with -1.
void Terminate(pid_t pid, int graceMs = 2000);

}  // namespace testsupport

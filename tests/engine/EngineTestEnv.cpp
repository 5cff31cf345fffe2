/*
 * Starts the scene program with a pipe end, waits for "ready" on it and terminates the program on
 * destruction. WarpPointer opens its own X connection per call.
 */
#include "EngineTestEnv.h"

#include "Subprocess.h"
#include "XProbe.h"

#include <poll.h>
#include <unistd.h>

#include <string>

namespace enginetest {

Scene::Scene() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = testsupport::Spawn({ENGINE_SCENE_PROGRAM}, fds[1]);
    // With this copy open, an early exit would show as the 10 s timeout, not end of file.
    close(fds[1]);
    std::string got;
    pollfd p{fds[0], POLLIN, 0};
    while (got.find("ready") == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[64];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    m_ready = got.find("ready") != std::string::npos;
}

Scene::~Scene() { testsupport::Terminate(m_pid, 500); }

void WarpPointer(int x, int y) {
    testsupport::XProbe probe;
    if (probe.ok()) probe.Warp(x, y);
}

}  // namespace enginetest

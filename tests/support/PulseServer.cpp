#include "PulseServer.h"

#include "Subprocess.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

PulseServer::PulseServer() {
    if (const char* s = std::getenv("PULSE_SERVER")) {
        m_hadSaved = true;
        m_saved = s;
    }
    std::string runtime = m_dir / "pa";
    mkdir(runtime.c_str(), 0700);
    std::string socket = runtime + "/native";
    m_server = "unix:" + socket;

    // The daemon reads its runtime and home folders from the environment; give
    // it ours only for the spawn so the test process keeps its own.
    std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", runtime.c_str(), 1);
    m_pid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disallow-exit", "--log-target=stderr", "--log-level=error", "-L",
                   "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                   "module-null-sink sink_name=test_sink rate=48000 channels=2"});
    if (oldRuntime.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
    if (m_pid < 0) return;

    // The socket appears before the null sink is loaded: ready means the
    // daemon answers and lists the sink.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (access(socket.c_str(), F_OK) == 0) {
            std::string sinks;
            if (Run({"pactl", "-s", m_server, "list", "short", "sinks"}, &sinks) == 0 &&
                sinks.find("test_sink") != std::string::npos) {
                m_ready = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_ready) setenv("PULSE_SERVER", m_server.c_str(), 1);
}

PulseServer::~PulseServer() {
    Terminate(m_pid);
    if (m_hadSaved) setenv("PULSE_SERVER", m_saved.c_str(), 1); else unsetenv("PULSE_SERVER");
}

}  // namespace testsupport

#pragma once
#include "TempDir.h"

#include <string>
#include <sys/types.h>

namespace testsupport {

// A private PulseAudio daemon with one null sink "test_sink" (48 kHz stereo),
// reachable through $PULSE_SERVER while the object lives. Its monitor
// "test_sink.monitor" is the input that records what is played into the sink.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool ok() const { return m_ready; }
    const std::string& server() const { return m_server; }  // "unix:/path"

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_server;
    std::string m_saved;
    bool m_hadSaved = false;
};

}  // namespace testsupport

#pragma once
#include <string>
#include <sys/types.h>

namespace testsupport {

// A private X server for one test process. Xvfb picks a free display number
// itself (-displayfd); the constructor waits until it accepts connections and
// sets $DISPLAY, the destructor stops the server and restores $DISPLAY.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1920, int height = 1080, int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ok() const { return m_pid > 0 && !m_display.empty(); }
    const std::string& display() const { return m_display; }  // ":N"
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_savedDisplay;
    bool m_hadDisplay = false;
};

}  // namespace testsupport

/*
 * Hands Xvfb the write end of a pipe, reads the display number from the other end and exports it
 * as $DISPLAY. A failure at any step leaves m_display empty, so ok() is false and $DISPLAY keeps
 * its old value. That value is saved before the first step that can fail, because the destructor
 * puts it back in either case.
 */
#include "XvfbServer.h"

#include "Subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace testsupport {

XvfbServer::XvfbServer(int width, int height, int depth) {
    if (const char* d = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_savedDisplay = d;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset", "+extension", "RANDR"});
    // With this copy closed, an Xvfb that exits early can end the pipe, and the loop below stops
    // without waiting out its 10 seconds.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number followed by a newline once it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        int r = poll(&p, 1, 10000);
        if (r <= 0) break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        Terminate(m_pid);
        m_pid = -1;
        return;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", m_display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    Terminate(m_pid);
    if (m_hadDisplay)
        setenv("DISPLAY", m_savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace testsupport

#pragma once
#include "TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The tests' system tray (tests/tray/TrayHost.cpp) running on $DISPLAY, with
// what it reports ("ready ...", "docked WINDOW WxH", "undocked WINDOW") kept
// in a file. Stopped by the destructor. The caller waits for the lines it
// needs, pumping its own messages meanwhile (icons dock from the UI loop).
class TrayHostProcess {
public:
    struct Docked {
        unsigned long window = 0;
        int width = 0;
        int height = 0;
    };

    // `program` is the tray host's path; `args` its options (--argb, --slot N).
    explicit TrayHostProcess(const std::string& program, const std::vector<std::string>& args = {});
    ~TrayHostProcess();
    TrayHostProcess(const TrayHostProcess&) = delete;
    TrayHostProcess& operator=(const TrayHostProcess&) = delete;

    bool ok() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void Stop();
    // Its lines so far.
    std::vector<std::string> Lines() const;
    bool Ready() const;
    // Icon windows docked and not undocked since, oldest first.
    std::vector<Docked> DockedIcons() const;
    // How many "docked" lines there were in all.
    int DockCount() const;

private:
    TempDir m_dir;
    pid_t m_pid = -1;
};

}  // namespace testsupport

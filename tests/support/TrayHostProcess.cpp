/*
 * Runs a tray host as a child process with its standard output sent to a log file, and works out
 * its state by parsing that log. Each query goes through the lines from the start, so an answer
 * reflects what the child has written so far.
 */
#include "TrayHostProcess.h"

#include "FileLines.h"
#include "Subprocess.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

TrayHostProcess::TrayHostProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    int fd = open((m_dir / "tray.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    m_pid = Spawn(argv, fd);
    // The child holds its own copy of the descriptor.
    close(fd);
}

TrayHostProcess::~TrayHostProcess() { Stop(); }

void TrayHostProcess::Stop() {
    Terminate(m_pid);
    // Makes a second Stop(), such as the destructor's, do nothing instead of signalling a pid that
    // may have been reused.
    m_pid = -1;
}

std::vector<std::string> TrayHostProcess::Lines() const { return FileLines(m_dir / "tray.log"); }

bool TrayHostProcess::Ready() const {
    auto lines = Lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ready ", 0) == 0; });
}

// Replays the log in order: "docked 1a 24x22" adds window 0x1a, 24 wide and 22 high, and a later
// "undocked 1a" removes it.
std::vector<TrayHostProcess::Docked> TrayHostProcess::DockedIcons() const {
    std::vector<Docked> docked;
    for (const std::string& line : Lines()) {
        std::istringstream in(line);
        std::string what, window;
        in >> what >> window;
        unsigned long id = std::stoul(window.empty() ? "0" : window, nullptr, 16);
        if (what == "docked") {
            Docked d;
            d.window = id;
            char x = 0;
            in >> d.width >> x >> d.height;
            docked.push_back(d);
        } else if (what == "undocked") {
            docked.erase(std::remove_if(docked.begin(), docked.end(), [&](const Docked& d) { return d.window == id; }),
                         docked.end());
        }
    }
    return docked;
}

// Counts dockings, not icons: one that docked, left and docked again counts twice.
int TrayHostProcess::DockCount() const {
    auto lines = Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("docked ", 0) == 0; }));
}

}  // namespace testsupport

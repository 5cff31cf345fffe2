// A test process killed outright (as a watchdog or ctest's timeout does)
// leaves none of the servers it started running: its X server, sound
// server and the whole Wayland desktop, the compositor that runs as
// another user and the X server that compositor starts included.
#include <gtest/gtest.h>

#include "PulseServer.h"
#include "Subprocess.h"
#include "WaylandDesktop.h"
#include "XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kHolderVariable = "ORVALO_TEST_HOLD_DESKTOP";

struct Proc {
    pid_t ppid = 0, group = 0;
    char state = '?';
    std::string name;
};

// Every process of the machine, from /proc/PID/stat.
std::map<pid_t, Proc> Processes() {
    std::map<pid_t, Proc> all;
    DIR* d = opendir("/proc");
    if (!d) return all;
    while (dirent* e = readdir(d)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and ')'.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        Proc p;
        p.name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        rest >> p.state >> p.ppid >> p.group;
        all[pid] = p;
    }
    closedir(d);
    return all;
}

// What `root` started: its descendants, and the members of every process
// group one of them leads apart from root's own (a double-forked server
// leaves the tree but stays in its group).
std::set<pid_t> StartedBy(pid_t root) {
    const auto all = Processes();
    std::set<pid_t> found;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& [pid, p] : all)
            if ((p.ppid == root || found.count(p.ppid)) && found.insert(pid).second) grew = true;
    }
    const pid_t ownGroup = all.count(root) ? all.at(root).group : 0;
    std::set<pid_t> groups;
    for (pid_t pid : found)
        if (all.at(pid).group != ownGroup) groups.insert(all.at(pid).group);
    for (const auto& [pid, p] : all)
        if (groups.count(p.group)) found.insert(pid);
    return found;
}

// The names of those in `pids` still running (a zombie has ended).
std::string Running(const std::set<pid_t>& pids) {
    std::string names;
    const auto all = Processes();
    for (pid_t pid : pids) {
        auto it = all.find(pid);
        if (it != all.end() && it->second.state != 'Z') names += " " + it->second.name + "(" + std::to_string(pid) + ")";
    }
    return names;
}

// The holder: run only as the child of the test below. It starts the
// servers, says so on stdout, and waits to be killed.
TEST(DesktopHolder, StartsServersAndWaits) {
    if (!std::getenv(kHolderVariable)) GTEST_SKIP() << "run by DesktopCleanup only";
    testsupport::XvfbServer xvfb(640, 480);
    testsupport::PulseServer pulse;
    testsupport::WaylandDesktop desktop(640, 480, SCREENCOPY_SHIM, true);
    if (desktop.missingProgram()) {
        std::printf("missing %s\n", desktop.why().c_str());
    } else if (!xvfb.ok() || !pulse.ok() || !desktop.ok()) {
        std::printf("failed %s\n", desktop.why().c_str());
    } else {
        desktop.StartClient({"foot", "--", "sleep", "300"});
        std::printf("ready\n");
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

TEST(DesktopCleanup, AKilledTestLeavesNoServerRunning) {
    if (std::getenv(kHolderVariable)) GTEST_SKIP();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    int out[2];
    ASSERT_EQ(0, pipe(out));
    setenv(kHolderVariable, "1", 1);
    const pid_t holder = testsupport::Spawn({self, "--gtest_filter=DesktopHolder.*"}, out[1]);
    unsetenv(kHolderVariable);
    close(out[1]);
    ASSERT_GT(holder, 0);

    // What it says once everything runs (after gtest's own lines).
    std::string line;
    const auto said = [&] {
        for (const char* word : {"ready\n", "missing ", "failed "})
            if (line.find(word) != std::string::npos && line.back() == '\n') return true;
        return false;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!said() && std::chrono::steady_clock::now() < end) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.find("missing ") != std::string::npos) {
        testsupport::Terminate(holder);
        GTEST_SKIP() << line.substr(line.find("missing "));
    }
    if (line.find("ready\n") == std::string::npos) testsupport::Terminate(holder);
    ASSERT_NE(std::string::npos, line.find("ready\n")) << "the holder did not start its servers: " << line;

    const std::set<pid_t> started = StartedBy(holder);
    const auto seen = Processes();
    const std::string names = Running(started);
    for (const char* server : {"Xvfb", "pulseaudio", "dbus-daemon", "pipewire", "wireplumber", "sway", "Xwayland", "xdg-desktop-por", "foot"})
        EXPECT_NE(std::string::npos, names.find(std::string(" ") + server)) << server << " is not among what the holder started:" << names;

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    std::string left;
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(left = Running(started)).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ("", left) << "still running after the test process was killed";
    // Whatever is left is not to outlive this test either (only the same
    // process: its name and parent chain unchanged since it was seen).
    const auto now = Processes();
    for (pid_t pid : started) {
        auto before = seen.find(pid);
        auto it = now.find(pid);
        if (it != now.end() && before != seen.end() && it->second.name == before->second.name && it->second.state != 'Z')
            kill(pid, SIGKILL);
    }
}

}  // namespace

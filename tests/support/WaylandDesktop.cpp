/*
 * Builds a private desktop out of separate processes and takes it down again. The constructor
 * starts them in order of need: session bus, PipeWire and its session manager, compositor, portal
 * backend, portal. Where a socket file, a process or a bus name shows that a piece is up, it waits
 * for that first. Start gives each one the private bus and runtime folder and records its pid in
 * m_pids, which the destructor walks backwards. A step that fails stores its reason through Fail
 * and ends the constructor, so this process's own environment changes only once the whole desktop
 * is up.
 */
#include "WaylandDesktop.h"

#include "Subprocess.h"

#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>

namespace testsupport {

namespace {

constexpr const char* kUser = "orvalo-wayland";  // runs the compositor when we are root

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A name with a slash is tested as a path, so the portal programs under /usr/libexec are found
// without being in PATH.
bool InPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        if (access((p.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

template <typename F>
bool WaitUntil(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Tested before the clock, so a condition that already holds costs no sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The compositor's socket in the runtime folder ("wayland-N"), or "".
std::string WaylandSocket(const std::string& runtime) {
    std::string found;
    if (DIR* d = opendir(runtime.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The compositor keeps a lock file next to its socket (wayland-1 and wayland-1.lock);
            // the test for a dot skips it.
            if (n.rfind("wayland-", 0) == 0 && n.find('.') == std::string::npos) found = n;
        }
        closedir(d);
    }
    return found;
}

// The temporary stream closes at the end of the statement, so the text is written out before a
// program that reads it is started.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Keeps the NULs between the entries of /proc files; a file that cannot be opened, such as that of
// a process just ended, gives "".
std::string ReadNulSeparated(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The display (":N") of the X server a compositor with this runtime folder
// started: its first argument, or "".
std::string XwaylandDisplay(const std::string& runtime) {
    std::string found;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const std::string proc = std::string("/proc/") + e->d_name;
            if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
            const std::string cmd = ReadNulSeparated(proc + "/cmdline");
            const size_t end = cmd.find('\0');
            if (end == std::string::npos || cmd.substr(0, end).find("Xwayland") == std::string::npos) continue;
            // Tells this desktop's X server from others on the machine. The trailing NUL makes the
            // whole value match: /tmp/a/run is not found in an entry for /tmp/a/run2.
            if (ReadNulSeparated(proc + "/environ").find(std::string("XDG_RUNTIME_DIR=") + runtime + '\0') == std::string::npos) continue;
            // For "Xwayland", NUL, ":1", NUL, end is 8 and argEnd 11, so the two characters from
            // position 9 are taken: ":1".
            const size_t argEnd = cmd.find('\0', end + 1);
            const std::string arg = cmd.substr(end + 1, argEnd == std::string::npos ? std::string::npos : argEnd - end - 1);
            if (!arg.empty() && arg[0] == ':') found = arg;
        }
        closedir(d);
    }
    return found;
}

// The compositor's X server admits only the user it runs as; under root the
// tests and the programs they start connect as root. A child process takes
// that user's identity and adds root to the server's list of local users.
bool AdmitRoot(const std::string& display, const passwd& serverUser) {
    const uid_t uid = serverUser.pw_uid;
    const gid_t gid = serverUser.pw_gid;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
        ::Display* d = XOpenDisplay(display.c_str());
        if (!d) _exit(3);
        char type[] = "localuser", value[] = "root";
        XServerInterpretedAddress who{sizeof(type) - 1, sizeof(value) - 1, type, value};
        XHostAddress host{FamilyServerInterpreted, sizeof(who), reinterpret_cast<char*>(&who)};
        XAddHost(d, &host);
        XSync(d, False);
        XCloseDisplay(d);
        // This is a forked copy of the test process: exit would run its exit handlers and flush
        // its buffered output a second time.
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Keeps the first reason and ignores later ones. A non-empty m_why makes ok() false; the constant
// result lets callers write `return Fail(...)`.
bool WaylandDesktop::Fail(const std::string& why) {
    if (m_why.empty()) m_why = why + " (logs in " + m_dir.path() + ")";
    return false;
}

// env takes NAME=value words up to the first word without '=', so argv may begin with more
// variables for the program. The log file is emptied at each start, so a restarted piece
// overwrites what its predecessor wrote.
pid_t WaylandDesktop::Start(const std::string& log, std::vector<std::string> argv) {
    std::vector<std::string> full = {"env", "XDG_RUNTIME_DIR=" + m_runtime, "DBUS_SESSION_BUS_ADDRESS=" + m_bus, "XDG_CURRENT_DESKTOP=sway"};
    full.insert(full.end(), argv.begin(), argv.end());
    const int fd = open((m_dir / log).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = Spawn(full, fd, fd);
    if (fd >= 0) close(fd);
    if (pid > 0) m_pids.push_back(pid);
    return pid;
}

// Asks the bus for its names again on each try, as a running process may not own its name yet. The
// quotes keep a longer name that contains this one from matching.
bool WaylandDesktop::WaitForBusName(const std::string& name, double seconds) {
    return WaitUntil(
        [&] {
            std::string out;
            Run({"dbus-send", "--bus=" + m_bus, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.ListNames"},
                &out);
            return out.find("\"" + name + "\"") != std::string::npos;
        },
        seconds);
}

// A failure returns instead of throwing, so the object exists and its destructor stops the pieces
// already started. Callers must look at ok() before using the desktop.
WaylandDesktop::WaylandDesktop(int width, int height, const std::string& portalPreload, bool xwayland) {
    const std::string portal = "/usr/libexec/xdg-desktop-portal", backend = "/usr/libexec/xdg-desktop-portal-wlr";
    for (const std::string& p : {std::string("dbus-daemon"), std::string("dbus-send"), std::string("pipewire"), std::string("wireplumber"),
                                 std::string("sway"), portal, backend}) {
        if (!InPath(p)) {
            m_missing = true;
            Fail(p + " is not installed (scripts/install-deps installs it)");
            return;
        }
    }
    const bool root = geteuid() == 0;
    // useradd can fail because another test process has just created the user, so its failure
    // counts only if the user is still absent afterwards.
    if (root && !getpwnam(kUser) && Run({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser}) != 0 &&
        !getpwnam(kUser)) {
        Fail(std::string("cannot create the user ") + kUser + " for the compositor");
        return;
    }
    // Under root the compositor runs as another user, who must pass through this folder to reach
    // its configuration and the runtime folder.
    chmod(m_dir.path().c_str(), 0755);
    m_runtime = m_dir / "run";
    const std::string home = m_home = m_dir / "home";
    mkdir(m_runtime.c_str(), 0700);
    mkdir(home.c_str(), 0755);
    mkdir((home + "/xdg-desktop-portal-wlr").c_str(), 0755);
    if (root) {
        const passwd* pw = getpwnam(kUser);
        if (!pw || chown(m_runtime.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            Fail("cannot hand the runtime folder to " + std::string(kUser));
            return;
        }
    }
    m_bus = "unix:path=" + m_runtime + "/bus";
    // By default a session bus admits only the user it runs as; the `allow user` rule lets the
    // compositor's user in when the bus runs as root.
    Write(m_dir / "bus.conf",
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig><type>session</type><listen>" + m_bus + "</listen><auth>EXTERNAL</auth>\n"
          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
          "<allow own=\"*\"/><allow user=\"*\"/></policy></busconfig>\n");
    // No service folders: nothing is started on demand, so a stopped portal stays stopped.
    Write(home + "/sway.conf", std::string(xwayland ? "xwayland force" : "xwayland disable") + "\noutput HEADLESS-1 resolution " + std::to_string(width) + "x" + std::to_string(height) +
                                   " bg #203040 solid_color\n");

    if (Start("dbus.log", {"dbus-daemon", "--nofork", "--config-file=" + (m_dir / "bus.conf")}) < 0 ||
        !WaitUntil([&] { return Exists(m_runtime + "/bus"); }, 5)) {
        Fail("the session bus did not start");
        return;
    }
    // Connecting to a socket takes write permission on it, which another user lacks while the
    // socket belongs to root.
    chmod((m_runtime + "/bus").c_str(), 0777);
    if ((m_pipewire = Start("pipewire.log", {"pipewire"})) < 0 || !WaitUntil([&] { return Exists(m_runtime + "/pipewire-0"); }, 5)) {
        Fail("PipeWire did not start");
        return;
    }
    // Without the session manager a stream is never linked and stays paused.
    if ((m_wireplumber = Start("wireplumber.log", {"wireplumber"})) < 0) {
        Fail("WirePlumber did not start");
        return;
    }
    std::vector<std::string> sway = {"HOME=" + home, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                      "sway", "-c", home + "/sway.conf"};
    if (root) sway.insert(sway.begin(), {"setpriv", std::string("--reuid=") + kUser, std::string("--regid=") + kUser, "--clear-groups", "env"});
    // A process group of its own, so its helpers (the background) stop with it.
    sway.insert(sway.begin(), "setsid");
    m_compositor = Start("sway.log", sway);
    // Running as another user, the compositor loses the death signal Spawn
    // gives its children; its group is reaped instead.
    if (m_compositor > 0) m_compositorGroup = std::make_unique<GroupReaper>(m_compositor);
    if (m_compositor < 0 || !WaitUntil([&] { return !WaylandSocket(m_runtime).empty(); }, 10)) {
        Fail("the compositor did not start");
        return;
    }
    m_display = WaylandSocket(m_runtime);
    // The condition stores each search result in m_xdisplay, which stays empty until the X
    // server's process has appeared.
    if (xwayland && !WaitUntil([&] { return !(m_xdisplay = XwaylandDisplay(m_runtime)).empty(); }, 10)) {
        Fail("the compositor's X server did not start");
        return;
    }
    if (xwayland && root && !AdmitRoot(m_xdisplay, *getpwnam(kUser))) {
        Fail("cannot let root into the compositor's X server");
        return;
    }
    // Kept so that RestartPortal loads the same library into the new backend.
    m_preload = portalPreload;
    if (!StartPortal("")) return;
    for (const char* name : {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"}) {
        const char* v = std::getenv(name);
        // A leading '=' tells an empty variable from an unset one: "" means unset, "=" set but
        // empty, "=/run/x" the value /run/x. The destructor skips that character when it restores
        // the value.
        m_savedEnv.emplace_back(name, v ? std::string(1, '=') + v : "");
    }
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.c_str(), 1);
    setenv("WAYLAND_DISPLAY", m_display.c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "sway", 1);
}

WaylandDesktop::~WaylandDesktop() {
    if (m_compositor > 0) kill(-m_compositor, SIGTERM);
    for (auto it = m_pids.rbegin(); it != m_pids.rend(); ++it) Terminate(*it, 3000);
    // A compositor that is shutting down may start its X server again when
    // the SIGTERM above has ended the old one; what is left of its group
    // once it has gone is such a leftover.
    if (m_compositor > 0) kill(-m_compositor, SIGKILL);
    m_compositorGroup.reset();
    for (const auto& [name, value] : m_savedEnv) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str() + 1, 1);
    }
}

pid_t WaylandDesktop::StartClient(const std::vector<std::string>& argv) {
    std::vector<std::string> full = {"WAYLAND_DISPLAY=" + WaylandSocket(m_runtime)};
    full.insert(full.end(), argv.begin(), argv.end());
    return Start("client.log", full);
}

// The configuration is written before the backend starts, and the backend owns its bus name before
// the portal that relies on it is started. Since errors go through Fail, a failed restart also
// turns ok() false.
bool WaylandDesktop::StartPortal(const std::string& chooser) {
    const std::string portal = "/usr/libexec/xdg-desktop-portal", backend = "/usr/libexec/xdg-desktop-portal-wlr";
    Write(m_home + "/xdg-desktop-portal-wlr/config",
          chooser.empty() ? "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n"
                          : "[screencast]\nchooser_type=dmenu\nchooser_cmd=" + chooser + "\n");
    std::vector<std::string> backendArgv = {"WAYLAND_DISPLAY=" + m_display, "XDG_CONFIG_HOME=" + m_home};
    if (!m_preload.empty()) backendArgv.push_back("LD_PRELOAD=" + m_preload);
    backendArgv.push_back(backend);
    m_backend = Start("portal-wlr.log", backendArgv);
    if (m_backend < 0 || !WaitForBusName("org.freedesktop.impl.portal.desktop.wlr", 10))
        return Fail("the wlroots portal backend did not start");
    m_portal = Start("portal.log", {"WAYLAND_DISPLAY=" + m_display, portal});
    if (m_portal < 0 || !WaitForBusName("org.freedesktop.portal.Desktop", 10)) return Fail("the desktop portal did not start");
    return true;
}

// Stopping comes first because the old processes hold the bus names StartPortal waits for, which
// would let it return before the new ones are ready.
bool WaylandDesktop::RestartPortal(const std::string& chooser) {
    StopPortal();
    return StartPortal(chooser);
}

void WaylandDesktop::StopPipeWire() {
    for (pid_t* p : {&m_wireplumber, &m_pipewire}) {
        Terminate(*p, 3000);
        // Cleared here too, since the system may give the pid to another process before the
        // destructor goes through m_pids.
        for (auto& q : m_pids)
            if (q == *p) q = -1;
        *p = -1;
    }
}

void WaylandDesktop::StopPortal() {
    for (pid_t* p : {&m_portal, &m_backend}) {
        Terminate(*p, 3000);
        for (auto& q : m_pids)
            if (q == *p) q = -1;
        *p = -1;
    }
}

}  // namespace testsupport

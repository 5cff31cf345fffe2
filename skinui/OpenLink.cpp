/*
 * Opens a link by running other programs directly, never through a shell. OpenLink first runs the
 * desktop's opener; if that cannot start or ends badly, it asks for the default browser's desktop
 * entry, has FindDesktopExec find the file and ExecArguments split its Exec line, then adds the
 * link and calls Spawn. Children are started through Start with a SpawnSetup, and each started
 * child must be waited for once: by WaitExit when it ends in time, otherwise by ReapLater. The
 * helpers report failure as an empty result or false, and OpenLink then falls back to the opener's
 * own result code.
 */
#include "OpenLink.h"

#include "mfc/Utf8.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawnp, so that a child sees this process's environment unchanged.
extern char** environ;

namespace ktopenlink {
namespace {

using Clock = std::chrono::steady_clock;

// Owns a posix_spawn file-actions and attribute set.
class SpawnSetup {
public:
    // The actions and attributes must be initialised before a caller adds redirections, as
    // FirstLineOf does, or passes them to Start.
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // The child starts with no blocked signals, default SIGPIPE, and in
        // a process group of its own (so that it outlives our terminal's
        // job control).
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // Group 0 means that the child's own pid becomes its process group id.
        posix_spawnattr_setpgroup(&attr, 0);
        // Each attribute set above takes effect only through its flag here; without the flag
        // posix_spawn ignores the value.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    // The destructor destroys both objects, so a copy would destroy them a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

// Starts argv[0] (searched on PATH); false when it could not be started.
bool Start(const std::vector<std::string>& argv, SpawnSetup& setup, pid_t* pid) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The array only borrows the strings' buffers, so argv has to stay unchanged until the spawn
    // call returns; the null pointer after it marks the end of the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawnp returns an error number instead of setting errno, so 0 is the success case.
    return posix_spawnp(pid, args[0], &setup.actions, &setup.attr, args.data(), environ) == 0;
}

// Reaps a child that is left running, on a thread of its own.
void ReapLater(pid_t pid) {
    // The thread holds its own copy of the pid and blocks until the child ends. Without this wait
    // an ended child would stay a zombie for as long as this process runs.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Waits up to `ms` for the child to end. True with its status when it did.
bool WaitExit(pid_t pid, unsigned ms, int* status) {
    // The steady clock keeps the deadline independent of changes to the system time. The child is
    // polled before the deadline is tested, so even a wait of 0 ms notices a child that has
    // already ended.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        // An error such as "no such child" also gives false, so false does not prove that the
        // child is still running.
        if (r < 0 && errno != EINTR) return false;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs argv and returns the first line of what it prints, trimmed; "" when
// it could not run, failed, or took longer than `ms`.
std::string FirstLineOf(const std::vector<std::string>& argv, unsigned ms) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on its standard
    // output does not carry that flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string();
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const bool started = Start(argv, setup, &pid);
    // The parent's write end has to go before reading starts: while it is open the pipe still has
    // a writer and read would never report the end of the output.
    close(fds[1]);
    std::string out;
    if (started) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        char buf[512];
        for (;;) {
            // Computed afresh on each pass, so interrupted calls and output arriving in small
            // pieces cannot stretch the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fds[0], POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
            // One id is expected, so reading stops soon after 4096 bytes; with 512-byte reads the
            // text never exceeds 4096 + 512 = 4608 bytes.
            if (out.size() > 4096) break;
        }
    }
    // Closed before the wait, so a child that is still writing gets SIGPIPE, at its default action
    // again through SpawnSetup, instead of blocking on a full pipe.
    close(fds[0]);
    if (!started) return std::string();
    int status = 0;
    if (!WaitExit(pid, ms, &status)) {
        // The kill comes before the reaping, while the unreaped child still holds its pid and the
        // number cannot belong to another process.
        kill(pid, SIGKILL);
        ReapLater(pid);
        return std::string();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string();
    const size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    const size_t first = out.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = out.find_last_not_of(" \t\r");
    return out.substr(first, last - first + 1);
}

// Carriage returns are stripped too, so lines of a file with CR LF endings compare equal to plain
// ones.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The escapes of a desktop entry string value: \s \n \t \r \\.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char c = value[++i];
        switch (c) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // An unknown escape keeps its backslash, because the Exec quoting rules are applied
            // later by ExecArguments: \$ passes through unchanged, while \\$ becomes \$.
            out += '\\';
            out += c;
            break;
        }
    }
    return out;
}

std::string ExecOfFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::string();
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            // Every group header sets the flag anew, so an Exec key in a later group such as
            // "[Desktop Action new]" is not taken.
            inEntry = t == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)) != "Exec") continue;
        // Only the first equals sign separates key and value: "Exec=app --x=1" gives "app --x=1".
        // Trimming precedes unescaping, so a space written as \s at the end survives.
        return Unescape(Trim(t.substr(eq + 1)));
    }
    return std::string();
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The order is the search precedence, the user's directory first. A variable that is set but empty
// counts as unset, and empty parts of the list are skipped: "/a::/b" gives /a and /b.
std::vector<std::string> DataDirs() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) {
        dirs.push_back(home);
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dirs.push_back(std::string(h) + "/.local/share");
    }
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string all = list && *list ? list : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t colon = all.find(':', start);
        const std::string d = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty()) dirs.push_back(d);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return dirs;
}

}  // namespace

// Works in two passes, so a percent code is judged on the finished argument after quotes are gone.
// For example, "/opt/my app/run" in quotes followed by --new %u gives two arguments: /opt/my
// app/run and --new.
std::vector<std::string> ExecArguments(const std::string& exec) {
    // Split by the quoting rules first: inside double quotes, a backslash
    // escapes " ` $ and itself.
    std::vector<std::string> raw;
    std::string cur;
    bool have = false;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                cur += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (have) raw.push_back(cur);
            cur.clear();
            have = false;
        } else if (c == '"') {
            quoted = true;
            // Set at the opening quote already, so that a pair of quotes with nothing between them
            // still yields an empty argument.
            have = true;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) raw.push_back(cur);

    // Then the field codes: the first file or URL placeholder ends the
    // command; other codes go; "%%" is a percent sign.
    std::vector<std::string> args;
    for (const std::string& a : raw) {
        // A lone code is dropped whole instead of leaving an empty argument; inside a longer
        // argument only the code itself goes, so "--x%i" becomes "--x".
        if (a.size() == 2 && a[0] == '%' && a[1] != '%' && !std::strchr("uUfF", a[1])) continue;  // e.g. %i, %c
        std::string out;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != '%' || i + 1 == a.size()) {
                out += a[i];
                continue;
            }
            const char code = a[++i];
            if (code == '%') {
                out += '%';
            } else if (std::strchr("uUfF", code)) {
                // The argument being built is lost with the placeholder: "app --url=%u --x" gives
                // just "app".
                return args;
            }
        }
        args.push_back(out);
    }
    return args;
}

std::string FindDesktopExec(const std::string& desktopId) {
    if (desktopId.empty() || desktopId.find('/') != std::string::npos) return std::string();
    // An id "vendor-app.desktop" may also live at "vendor/app.desktop".
    std::vector<std::string> names{desktopId};
    std::string nested = desktopId;
    // Dashes turn into slashes from left to right and earlier ones stay turned: "a-b-c.desktop"
    // also tries "a/b-c.desktop" and "a/b/c.desktop".
    for (size_t dash = nested.find('-'); dash != std::string::npos; dash = nested.find('-', dash + 1)) {
        nested[dash] = '/';
        names.push_back(nested);
    }
    for (const std::string& dir : DataDirs())
        for (const std::string& name : names) {
            const std::string path = dir + "/applications/" + name;
            // The first file found decides, even if it has no Exec value; later directories are
            // not consulted then.
            if (IsFile(path)) return ExecOfFile(path);
        }
    return std::string();
}

intptr_t Spawn(const std::vector<std::string>& argv) {
    SpawnSetup setup;
    pid_t pid = 0;
    if (!Start(argv, setup, &pid)) return OPENLINK_NOTFOUND;
    ReapLater(pid);
    // Any value above 32 means started; a program that starts and then fails at once is still
    // reported this way.
    return 33;
}

}  // namespace ktopenlink

intptr_t OpenLink(LPCWSTR target, int /*show*/) {
    using namespace ktopenlink;
    const std::string link = afx::WideToUtf8(target ? target : L"");

    // 1. The desktop's opener, the target as its one argument.
    intptr_t shell = OPENLINK_NOTFOUND;
    {
        SpawnSetup setup;
        pid_t pid = 0;
        if (Start({"xdg-open", link}, setup, &pid)) {
            int status = 0;
            if (!WaitExit(pid, OpenLinkShellWaitMs, &status)) {
                // Still deciding (or running a browser in the foreground):
                // it has taken the link.
                ReapLater(pid);
                return OPENLINK_STARTED;
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return OPENLINK_STARTED;
            // Remembered for the case that no browser is found: it tells an opener that ran and
            // failed from one that never started.
            shell = OPENLINK_NOASSOC;
        }
    }

    // 2. The browser registered for web pages, from its desktop entry.
    const std::string desktopId = FirstLineOf({"xdg-mime", "query", "default", "text/html"}, OpenLinkShellWaitMs);
    if (desktopId.empty()) return shell;
    const std::string exec = FindDesktopExec(desktopId);
    if (exec.empty()) return shell;
    std::vector<std::string> argv = ExecArguments(exec);
    // An Exec line that begins with a placeholder leaves no arguments; without this test the link
    // itself would become the program to run.
    if (argv.empty()) return shell;
    argv.push_back(link);
    return Spawn(argv);
}

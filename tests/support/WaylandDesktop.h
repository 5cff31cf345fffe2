#pragma once
#include "Subprocess.h"
#include "TempDir.h"

#include <memory>

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A private headless Wayland desktop for one test process: a session bus,
// PipeWire with its session manager, a compositor with one virtual monitor
// (HEADLESS-1) and the desktop portal with its wlroots backend, set to cast
// that monitor without asking. The compositor refuses to run as root, so
// under root it runs as an unprivileged user the fixture creates. The
// constructor waits until every piece answers and points this process at the
// desktop (XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY); the
// destructor stops everything and restores the environment.
class WaylandDesktop {
public:
    // `portalPreload`: a library loaded into the portal backend only ("" for
    // none); the tests need one on machines without a GPU. `xwayland`: the
    // compositor also runs an X server for X clients (see XDisplay).
    WaylandDesktop(int width, int height, const std::string& portalPreload, bool xwayland = false);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // False when the desktop could not be started; why() says which piece.
    bool ok() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }
    // True when a needed program is not installed: a reason to skip, not fail.
    bool missingProgram() const { return m_missing; }

    // Starts a Wayland client on the desktop; stopped with the desktop.
    pid_t StartClient(const std::vector<std::string>& argv);
    // Stops the desktop portal and its backend (a desktop without one).
    void StopPortal();
    // Restarts them with the backend's screen chooser set to `chooser` (a
    // command line whose output names the monitor; one that prints nothing
    // is a user declining), or without a chooser when "" (the start state).
    bool RestartPortal(const std::string& chooser);
    // Stops PipeWire and its session manager (a desktop without them).
    void StopPipeWire();
    // The compositor's X server (":N"), "" without one.
    const std::string& XDisplay() const { return m_xdisplay; }
    // Where the pieces write their logs.
    std::string LogFolder() const { return m_dir.path(); }

private:
    pid_t Start(const std::string& log, std::vector<std::string> argv);
    bool WaitForBusName(const std::string& name, double seconds);
    bool Fail(const std::string& why);
    bool StartPortal(const std::string& chooser);

    TempDir m_dir;
    std::string m_runtime, m_bus;
    std::vector<pid_t> m_pids;  // in start order; stopped in reverse
    // The compositor's process group (it and the X server and helpers it
    // starts), killed should the test process die before the destructor.
    std::unique_ptr<GroupReaper> m_compositorGroup;
    pid_t m_portal = -1, m_backend = -1, m_compositor = -1, m_pipewire = -1, m_wireplumber = -1;
    std::string m_home, m_display, m_preload, m_xdisplay;
    std::vector<std::pair<std::string, std::string>> m_savedEnv;
    std::string m_why;
    bool m_missing = false;
};

}  // namespace testsupport

#include "xutil/X11ErrorTrap.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace ktx11 {

// Innermost open trap per display, guarded by one mutex. Xlib calls the
// handler on the thread that reads the error from its connection, which is
// the thread using that display.
struct X11ErrorTrapRegistry {
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::unordered_map<Display*, X11ErrorTrap*>& Traps() {
        static std::unordered_map<Display*, X11ErrorTrap*> t;
        return t;
    }

    static int Handler(Display* d, XErrorEvent* e) {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            auto it = Traps().find(d);
            if (it != Traps().end()) {
                if (it->second->m_error == 0) it->second->m_error = e->error_code;
                return 0;
            }
        }
        char text[160] = {};
        XGetErrorText(d, e->error_code, text, sizeof text - 1);
        std::fprintf(stderr, "%s: X error %d (%s), request %d.%d, resource 0x%lx\n", program_invocation_short_name,
                     e->error_code, text, e->request_code, e->minor_code, e->resourceid);
        return 0;
    }
};

void X11ErrorTrap::InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&X11ErrorTrapRegistry::Handler); });
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    InstallHandler();
    // Errors of requests sent before the trap belong to whoever sent them.
    XSync(m_display, False);
    m_syncedAt = NextRequest(m_display);
    std::lock_guard<std::mutex> lock(X11ErrorTrapRegistry::Mutex());
    auto& slot = X11ErrorTrapRegistry::Traps()[m_display];
    m_outer = slot;
    slot = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (NextRequest(m_display) != m_syncedAt) XSync(m_display, False);
    std::lock_guard<std::mutex> lock(X11ErrorTrapRegistry::Mutex());
    auto& traps = X11ErrorTrapRegistry::Traps();
    if (m_outer)
        traps[m_display] = m_outer;
    else
        traps.erase(m_display);
}

bool X11ErrorTrap::Failed() { return ErrorCode() != 0; }

int X11ErrorTrap::ErrorCode() {
    XSync(m_display, False);
    m_syncedAt = NextRequest(m_display);
    std::lock_guard<std::mutex> lock(X11ErrorTrapRegistry::Mutex());
    return m_error;
}

}  // namespace ktx11

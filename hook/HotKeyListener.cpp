#include "HotKeyListener.h"

#include "Message.h"
#include "xutil/X11ErrorTrap.h"
#include "xutil/X11Handles.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace ktcphook {

namespace {

struct HotKey {
    KeySym keysym;
    const char* name;
    UINT message;
    KeyCode code = 0;
    bool grabbed = false;
    bool down = false;  // pressed and not yet released: repeats are ignored
};

// The modifier bit NumLock sits on (0 if the keyboard has none).
unsigned NumLockMask(Display* d) {
    KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    if (!numLock) return 0;
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(d);
    if (!map) return 0;
    for (int mod = 0; mod < 8; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[mod * map->max_keypermod + k] == numLock) mask = 1u << mod;
    XFreeModifiermap(map);
    return mask;
}

// A grab only matches the exact modifier state, so each key is grabbed
// with and without CapsLock and NumLock.
std::vector<unsigned> LockVariants(Display* d) {
    unsigned num = NumLockMask(d);
    std::vector<unsigned> v = {0, LockMask};
    if (num) {
        v.push_back(num);
        v.push_back(num | LockMask);
    }
    return v;
}

// The grabs of one watch, made on the calling thread before the watching
// thread starts, so that the keys are ours when StartHook returns.
struct Session {
    ktx11::XDisplayPtr display;
    std::vector<unsigned> variants;
    HotKey keys[2] = {{XK_F12, "F12", HotKeyListener::kPauseMessage},
                      {XK_F11, "F11", HotKeyListener::kResumeMessage}};

    void Grab() {
        Display* d = display.get();
        Window root = DefaultRootWindow(d);
        variants = LockVariants(d);
        for (HotKey& k : keys) {
            k.code = XKeysymToKeycode(d, k.keysym);
            if (!k.code) {
                std::fprintf(stderr, "ktcphook: the keyboard has no %s key; it is not watched\n", k.name);
                continue;
            }
            ktx11::X11ErrorTrap trap(d);
            for (unsigned mods : variants) XGrabKey(d, k.code, mods, root, False, GrabModeAsync, GrabModeAsync);
            if (trap.Failed()) {
                // Another program holds the key: leave it to them.
                std::fprintf(stderr, "ktcphook: %s is already taken by another program; it is not watched\n",
                             k.name);
                for (unsigned mods : variants) XUngrabKey(d, k.code, mods, root);
            } else {
                k.grabbed = true;
            }
        }
        XSync(d, False);
    }

    void Ungrab() {
        Display* d = display.get();
        ktx11::X11ErrorTrap trap(d);
        for (HotKey& k : keys)
            if (k.grabbed)
                for (unsigned mods : variants) XUngrabKey(d, k.code, mods, DefaultRootWindow(d));
    }
};

// The watching thread: owns the session from here on.
void Watch(std::unique_ptr<Session> session, HWND target, int stopFd) {
    Display* d = session->display.get();
    for (;;) {
        while (XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != KeyPress && ev.type != KeyRelease) continue;
            for (HotKey& k : session->keys) {
                if (!k.grabbed || ev.xkey.keycode != k.code) continue;
                if (ev.type == KeyRelease) {
                    k.down = false;
                } else if (!k.down) {
                    k.down = true;
                    PostMessageW(target, k.message, 0, 0);
                }
            }
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {stopFd, POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & (POLLHUP | POLLERR)) break;  // the server went away
    }
    session->Ungrab();
}

}  // namespace

bool HotKeyListener::Start(HWND target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
    ktx11::X11ErrorTrap::InstallHandler();
    auto session = std::make_unique<Session>();
    session->display.reset(XOpenDisplay(nullptr));
    if (!session->display) {
        std::fprintf(stderr, "ktcphook: cannot open the X display; hot keys are off\n");
        return false;
    }
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) return false;
    // Held keys repeat as presses only, so one press is one message.
    XkbSetDetectableAutoRepeat(session->display.get(), True, nullptr);
    session->Grab();
    m_thread = std::thread(Watch, std::move(session), target, m_stopFd);
    return true;
}

void HotKeyListener::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
}

void HotKeyListener::StopLocked() {
    if (m_thread.joinable()) {
        uint64_t one = 1;
        ssize_t n = write(m_stopFd, &one, sizeof one);
        (void)n;
        m_thread.join();
    }
    if (m_stopFd >= 0) {
        close(m_stopFd);
        m_stopFd = -1;
    }
}

}  // namespace ktcphook
